// close_cross
