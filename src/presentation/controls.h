// The window controls the game's forms are made of: shapes, images with a border style, labels.
#pragma once
