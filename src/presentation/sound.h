// The asynchronous WAV player behind the fight's Sound port.
#pragma once
