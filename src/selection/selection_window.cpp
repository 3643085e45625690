// The opponent selection window.
