// Windows code page 1251 (Cyrillic) to UTF-16.
