// The opponent data file of the format's worked example: a 64 x 80 rat, 4 frames, 150 health.
#pragma once

#include <QByteArray>

namespace dustmire {

inline const QByteArray workedExample = "Width    =64\r\n"
                                        "Height   =80\r\n"
                                        "Speed    =60\r\n"
                                        "Frames   =4\r\n"
                                        "Health   =150\r\n"
                                        "Picture  =monsters\\rat.bmp\r\n";

} // namespace dustmire
