// weapon_pictures
