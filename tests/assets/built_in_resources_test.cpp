// The resources compiled into the program are exactly what the painting code paints, so the two
// cannot drift apart.
#include "assets/built_in.h"

#include <gtest/gtest.h>

namespace dustmire::assets {
namespace {

TEST(BuiltInResources, EachResourceIsWhatThePaintingCodePaints) {
    // Every index below builtInCount is checked; the decoded resource must match a fresh painting
    // in format, size and every pixel.
    for (int i = 0; i < builtInCount; ++i) {
        const auto picture = static_cast<BuiltIn>(i);
        const QImage painted = paintBuiltIn(picture);
        const QImage decoded = builtIn(picture);
        const std::string name = builtInFileName(picture).toStdString();
        ASSERT_FALSE(painted.isNull()) << name;
        ASSERT_FALSE(decoded.isNull()) << name << " is missing from the resources";
        EXPECT_EQ(decoded.format(), painted.format()) << name;
        EXPECT_EQ(decoded.size(), painted.size()) << name;
        int differing = 0;
        // Pixels are compared over the smaller width and height only, so a picture of the wrong
        // size still reports how many overlapping pixels differ.
        for (int y = 0; y < std::min(decoded.height(), painted.height()); ++y)
            for (int x = 0; x < std::min(decoded.width(), painted.width()); ++x)
                differing += decoded.pixel(x, y) != painted.pixel(x, y);
        EXPECT_EQ(differing, 0) << name << ": pixels differ from the painting";
    }
}

TEST(BuiltInResources, NamesAreDistinctPngAndPixelsFiles) {
    for (int i = 0; i < builtInCount; ++i) {
        const QString name = builtInFileName(static_cast<BuiltIn>(i));
        const QString resource = builtInResourceName(static_cast<BuiltIn>(i));
        EXPECT_TRUE(name.endsWith(QStringLiteral(".png"))) << name.toStdString();
        // The resource name is the file name with its four-character .png ending replaced by
        // .pixels.
        EXPECT_EQ(resource, name.chopped(4) + QStringLiteral(".pixels"));
        // Each name is compared with every earlier one, so all the names must be distinct.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(name, builtInFileName(static_cast<BuiltIn>(j)));
    }
    EXPECT_EQ(weapon(5), BuiltIn::Weapon5);
}

} // namespace
} // namespace dustmire::assets
