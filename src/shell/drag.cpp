// Dragging the borderless windows.
