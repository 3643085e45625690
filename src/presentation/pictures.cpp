// Loading a picture file into a surface.
