// arena_background
