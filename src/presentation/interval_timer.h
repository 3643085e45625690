// An interval timer whose interval 0 means stopped, as the game's timers work.
#pragma once
