// An interval timer whose interval 0 means stopped.
