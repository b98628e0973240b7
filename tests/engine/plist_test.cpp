// The property-list reader: every kind of value, and the documents it must refuse.
#include <gtest/gtest.h>

#include "engine/plist.h"

using namespace eng;

namespace {

// Adds the header and the plist element, so that a test writes only the value inside. The body
// isn't escaped, which lets tests put broken markup there.
std::string doc(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

} // namespace

TEST(Plist, ReadsEveryKindOfValue) {
    auto v = plist::parse(doc(R"(
        <dict>
          <key>name</key><string>dust &amp; &lt;sparkle&gt;</string>
          <key>cdata</key><string><![CDATA[a<b]]></string>
          <key>empty</key><string/>
          <key>rate</key><real> +12.5 </real>
          <key>small</key><real>-1e-3</real>
          <key>count</key><integer>-40</integer>
          <key>on</key><true/>
          <key>off</key><false/>
          <key>list</key><array><integer>1</integer><dict><key>x</key><real>2</real></dict><array/></array>
        </dict>)"));
    ASSERT_TRUE(v);
    const plist::Dict* d = v->dict();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->keys.size(), 9u);
    // Entities are resolved while reading. Text in a CDATA section, as in the next check, is taken
    // literally.
    EXPECT_EQ(*d->find("name")->str(), "dust & <sparkle>");
    EXPECT_EQ(*d->find("cdata")->str(), "a<b");
    EXPECT_EQ(*d->find("empty")->str(), "");
    // Blanks around the number and a leading plus are accepted.
    EXPECT_EQ(d->find("rate")->number(), 12.5);
    EXPECT_EQ(d->find("small")->number(), -1e-3);
    EXPECT_EQ(d->find("count")->number(), -40);
    // number() reads both kinds, but an integer is stored as int64_t and not turned into a double,
    // so large values keep their digits.
    EXPECT_TRUE(std::holds_alternative<int64_t>(d->find("count")->data));
    EXPECT_EQ(*d->find("on")->boolean(), true);
    EXPECT_EQ(*d->find("off")->boolean(), false);
    // No conversion between kinds: asking a boolean or a string for a number gives an empty
    // result, not 1 or 0.
    EXPECT_FALSE(d->find("on")->number());
    EXPECT_FALSE(d->find("name")->number());
    // An absent key gives a null pointer, so callers must check before using the result.
    EXPECT_EQ(d->find("missing"), nullptr);
    const plist::Array* list = d->find("list")->array();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].number(), 1);
    // Containers nest freely: a dict inside an array is read just like one at the top.
    EXPECT_EQ((*list)[1].dict()->find("x")->number(), 2);
    EXPECT_TRUE((*list)[2].array()->empty());
}

// The declaration, the document type, comments and the white space between elements are skipped,
// and the root value may be an array as well as a dict.
TEST(Plist, AcceptsAnyValueAtTheRootAndTheUsualHeader) {
    auto v = plist::parse(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//x//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
        "<!-- made by hand -->\n<plist version=\"1.0\">\n  <array>\n    <string>a</string>\n  </array>\n</plist>\n");
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->array());
    EXPECT_EQ(*(*v->array())[0].str(), "a");
}

TEST(Plist, RefusesMalformedDocuments) {
    // Properly closed at every level, so the depth of 100 is the sole reason to refuse it. Without
    // a limit, a reader that calls itself for each level could run out of stack.
    std::string deep;
    for (int i = 0; i < 100; ++i) deep += "<array>";
    for (int i = 0; i < 100; ++i) deep += "</array>";
    // Most cases hold a single fault in an otherwise valid document, so that a failure points at
    // one rule. Numbers must use up their whole text and be finite: "1.5x", "inf" and 1e999 are
    // refused, not cut or rounded. A repeated key is an error too, not a matter of the last one
    // winning.
    const std::pair<const char*, std::string> cases[] = {
        {"empty text", ""},
        {"not XML", "plist dict key"},
        {"unclosed element", "<plist><dict><key>a</key><real>1</real></plist>"},
        {"wrong root", "<dict><key>a</key><real>1</real></dict>"},
        {"two roots", doc("<dict/>") + "<plist><dict/></plist>"},
        {"plist without a value", doc("")},
        {"plist with two values", doc("<dict/><dict/>")},
        {"text beside the value", doc("hello<dict/>")},
        {"key without a value", doc("<dict><key>a</key></dict>")},
        {"value without a key", doc("<dict><real>1</real></dict>")},
        {"two values for a key", doc("<dict><key>a</key><real>1</real><real>2</real></dict>")},
        {"repeated key", doc("<dict><key>a</key><real>1</real><key>a</key><real>2</real></dict>")},
        {"element inside a key", doc("<dict><key><b/></key><real>1</real></dict>")},
        {"element inside a string", doc("<string>a<b/></string>")},
        {"text in a dict", doc("<dict>stray<key>a</key><real>1</real></dict>")},
        {"unknown element", doc("<data>AAAA</data>")},
        {"real that is not a number", doc("<real>abc</real>")},
        {"empty real", doc("<real></real>")},
        {"real with trailing junk", doc("<real>1.5x</real>")},
        {"infinite real", doc("<real>inf</real>")},
        {"not-a-number real", doc("<real>nan</real>")},
        {"real beyond double", doc("<real>1e999</real>")},
        {"fractional integer", doc("<integer>1.5</integer>")},
        {"integer beyond 64 bits", doc("<integer>99999999999999999999</integer>")},
        {"true with content", doc("<true>yes</true>")},
        {"nesting too deep", doc(deep)},
    };
    // One fault refuses the whole document; no part of it is returned. The label tells which case
    // got through.
    for (const auto& [what, text] : cases) EXPECT_FALSE(plist::parse(text)) << what;
}
