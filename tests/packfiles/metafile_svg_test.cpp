// The SVG the metafile libraries write is rewritten with only what they draw with: whatever a
// metafile's text adds, nothing in the result refers outside the document.
#include "packfiles/metafile_svg.h"

#include <gtest/gtest.h>

#include <vector>

namespace dustmire {
namespace {

// Base64 payload for the data:image/png hrefs in the embedded-image cases. Those cases expect it
// to survive, while the other base64 payloads given there must be gone from the result.
const QByteArray png2x2 =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAGUlEQVQImQXBAQ0AAAzDIJbcv+"
    "UeFik3YR48FgUDMbxliAAAAABJRU5ErkJggg==";

// Wraps markup in a bare root element with no declaration or namespace, so a case holds only what
// it tests. For example, svg("<rect/>") gives <svg width="20" height="10"><rect/></svg>.
QByteArray svg(const QByteArray& body) {
    return "<svg width=\"20\" height=\"10\">" + body + "</svg>";
}

// One parameter of the suite. `name` becomes the test's name, so it must be unique and made only
// of letters, digits and underscores, as gtest requires.
struct Case {
    const char* name;
    QByteArray input;
    // The checks on `kept` and `dropped` look for plain substrings anywhere in the result. A
    // dropped word such as "style" therefore fails if it appears in any element, attribute or
    // text, not only where it was planted.
    std::vector<const char*> kept;    // each must appear in the result
    std::vector<const char*> dropped; // none may
};

// Parameterised fixture with no state of its own; every case runs the one test below.
class CleanedSvg : public ::testing::TestWithParam<Case> {};

// cleanMetafileSvg returns a CleanSvg in which an empty `svg` means the input was refused, and
// `why` then holds the reason. The ASSERT stops a refused case before the loops, because an empty
// result would pass every `dropped` check without testing anything.
TEST_P(CleanedSvg, KeepsTheDrawingAndNothingOutside) {
    const CleanSvg clean = cleanMetafileSvg(GetParam().input);
    ASSERT_FALSE(clean.svg.isEmpty()) << clean.why.toStdString();
    // Each kept text is reported on its own together with the whole result, so one failing case
    // can show several missing pieces.
    for (const char* text : GetParam().kept)
        EXPECT_TRUE(clean.svg.contains(text)) << text << " in " << clean.svg.toStdString();
    for (const char* text : GetParam().dropped)
        EXPECT_FALSE(clean.svg.contains(text)) << text << " in " << clean.svg.toStdString();
}

// The last argument names each instantiated test after the case's `name` field, for example
// Metafiles/CleanedSvg.KeepsTheDrawingAndNothingOutside/LibwmfText.
INSTANTIATE_TEST_SUITE_P(
    Metafiles, CleanedSvg,
    ::testing::Values(
        // What libwmf writes, declaration, document type and an undeclared prefix included.
        Case{"LibwmfText",
             "<?xml version=\"1.0\" standalone=\"no\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG "
             "20001102//EN\"\n\"http://www.w3.org/TR/2000/CR-SVG-20001102/DTD/svg-20001102.dtd\">"
             "\n<svg width=\"200\" height=\"100\"\n\txmlns:sodipodi=\"http://sodipodi.sourceforge."
             "net/DTD/sodipodi-0.dtd\">\n<text x=\"0\" y=\"0\" style=\"font-family:Times; "
             "font-weight:bold; fill:fuchsia\" sodipodi:absref=\"/home/a.png\">Hello</text></svg>",
             {"<text x=\"0\" y=\"0\" style=\"font-family:serif;font-weight:bold;fill:fuchsia\">"
              "Hello</text>",
              "xmlns:xlink"},
             {"DOCTYPE", "sodipodi", "w3.org/TR"}},
        // What libemf2svg writes: text in a section that holds '&' and '<' as they are.
        Case{
            "LibemfText",
            svg("<g transform=\"translate(0, 0)\"><text font-family=\"Courier New\" "
                "fill=\"#FF0000\" style =\"white-space:pre;\" x=\"4\" y=\"58\"><![CDATA[A & "
                "<b>]]></text></g>"),
            {"font-family=\"monospace\"", ">A &amp; &lt;b&gt;</text>", "style=\"white-space:pre\""},
            {"CDATA"}},
        Case{"LooseMarkupInText",
             svg("<text>Tom & Jerry < 3 &amp; &#65;&#x42;</text>"),
             {">Tom &amp; Jerry &lt; 3 &amp; AB</text>"},
             {}},
        Case{"BytesThatAreNoUtf8AndControls",
             svg("<text>\xc0\xff\x01\x1b[2J</text>"),
             {"<text>"},
             {"\x1b", "\x01"}},
        Case{"ImagesOfFiles",
             svg("<image xlink:href=\"/etc/passwd\" width=\"9\" height=\"9\"/>"
                 "<image href=\"file:///etc/passwd\"/><image xlink:href=\"green.png\"/>"
                 "<image xlink:href=\"http://example.com/a.png\"/><rect width=\"1\"/>"),
             {"<rect width=\"1\"/>"},
             {"<image", "passwd", "green", "example"}},
        Case{"ImagesEmbedded",
             svg("<image id=\"img-1\" width=\"2\" height=\"2\" xlink:href=\"data:image/png;"
                 "base64," +
                 png2x2 +
                 "\"/><image xlink:href=\"data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=\"/>"
                 "<image xlink:href=\"data:image/png;base64,PHN2Zz48L3N2Zz4=\"/>"),
             {"<image id=\"img-1\"", "data:image/png;base64,iVBOR"},
             {"svg+xml", "PHN2Zz"}},
        Case{"UsesOfImagesOnly",
             svg("<g id=\"g1\"/><image id=\"img-1\" xlink:href=\"data:image/png;base64," + png2x2 +
                 "\"/><use id=\"a\" xlink:href=\"#img-1\"/><use xlink:href=\"#g1\"/>"
                 "<use xlink:href=\"other.svg#img-1\"/><use xlink:href=\"#later\"/>"
                 "<image id=\"later\" xlink:href=\"data:image/png;base64," +
                 png2x2 + "\"/>"),
             {"<use id=\"a\" xlink:href=\"#img-1\"/>"},
             {"#g1", "other.svg", "#later\"/>"}},
        Case{"ReferencesInsideOnly",
             svg("<defs><clipPath id=\"clip-1\"><path d=\"M0 0L1 1\"/></clipPath></defs>"
                 "<rect clip-path=\"url(#clip-1)\" fill=\"url(/etc/passwd)\" "
                 "stroke=\"URL( 'file:///x' )\" style=\"fill:url(#p);stroke:url(http://x/);"
                 "fill-opacity:u\\72l(/x);behavior:url(x.htc)\"/>"),
             {"clip-path=\"url(#clip-1)\"", "style=\"fill:url(#p)\""},
             {"passwd", "file:", "http://x/", "\\72", "behavior"}},
        // A value that names a scheme outside any url(, found by fuzzing: dropped whole.
        Case{"SchemesOutsideUrl",
             svg("<rect width=\"1\" style=\"fill:g(ul\xff`e:ur\xec(file:///etc/passwd);"
                 "stroke:red\" fill=\"ur(file:/x)\" x=\"file:/y\"/>"),
             {"style=\"stroke:red\""},
             {"passwd", "file:"}},
        Case{"ElementsNotDrawnWith",
             svg("<script>alert(1)</script><style>@import url(/etc/passwd);</style>"
                 "<foreignObject><p>x</p></foreignObject><desc>/home/me</desc>"
                 "<a xlink:href=\"/x\"><rect id=\"inside-a\"/></a><font-face "
                 "font-family=\"x\"><font-face-src><font-face-uri xlink:href=\"/x.svg\"/>"
                 "</font-face-src></font-face><rect id=\"kept\"/>"),
             {"<rect id=\"kept\"/>"},
             {"script", "alert", "style", "passwd", "foreignObject", "desc", "home", "inside-a",
              "font-face"}},
        Case{"EntitiesDeclaredInside",
             "<!DOCTYPE svg [<!ENTITY x \"Tom\"><!ENTITY f SYSTEM \"/etc/passwd\">]>" +
                 svg("<text>a&x;b&f;c</text><rect/>"),
             {"<text>aTombc</text>", "<rect/>"},
             {"passwd", "root:", "ENTITY"}},
        Case{"FontFamilies",
             svg("<text font-family=\"Times New Roman\"/><text style=\"font-family:'Lucida "
                 "Console'\"/><text font-family=\"Wingdings\"/><text font-family=\"Arial\"/>"),
             {"\"serif\"", "font-family:monospace", "\"sans-serif\""},
             {"Times", "Lucida", "Wingdings", "Arial"}}),
    [](const auto& info) { return std::string(info.param.name); });

// `levels` groups, one in another.
QByteArray nested(int levels) {
    // Builds groups that open before any closes. For example, nested(2) gives <g><g></g></g>.
    return QByteArray("<g>").repeated(levels) + QByteArray("</g>").repeated(levels);
}

// Input that cannot be parsed, that has no svg root, or that nests too deeply must be refused
// whole: the result is empty and a reason is given.
TEST(CleanedSvg, WhatCannotBeReadIsRefusedWithAReason) {
    // "crossed" closes tags out of order. "markup in an entity" is refused as a whole document, so
    // the image inside the entity is never reached.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", ""},
        {"no svg", "<html><svg/></html>"},
        {"unclosed", "<svg><g>"},
        {"crossed", "<svg><text><b></text></b></svg>"},
        {"too deep", svg(nested(maxMetafileSvgDepth))},
        // Qt's reader takes no markup in an entity; nothing of it is drawn.
        {"markup in an entity",
         "<!DOCTYPE svg [<!ENTITY x \"<image xlink:href='/etc/passwd'/>\">]>" +
             svg("<text>&x;</text>")},
    };
    // SCOPED_TRACE labels any failure with the case's short description, since every case shares
    // the same two checks.
    for (const auto& [what, input] : cases) {
        SCOPED_TRACE(what);
        const CleanSvg clean = cleanMetafileSvg(input);
        // Both conditions are checked together: an empty result must come with a reason, and a
        // refused input must not leave a partial document behind.
        EXPECT_TRUE(clean.svg.isEmpty()) << clean.svg.toStdString();
        EXPECT_FALSE(clean.why.isEmpty());
    }
    // Together with the "too deep" case, this pins the depth limit from both sides. One group
    // fewer than maxMetafileSvgDepth inside the root is accepted, while maxMetafileSvgDepth groups
    // are refused.
    EXPECT_FALSE(cleanMetafileSvg(svg(nested(maxMetafileSvgDepth - 1))).svg.isEmpty());
}

} // namespace
} // namespace dustmire
