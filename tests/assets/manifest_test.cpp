// The manifest reader, the drawing vocabulary of its image lines, and the check of a directory
// against it.
#include <SDL.h>
#include <SDL_image.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "engine/assets.h"
#include "engine/manifest.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/texture.h"
#include "tests/support/temp_dir.h"
#include "tools/assetgen/vocabulary.h"

using eng::ManifestEntry;
using assetgen::Paint;

namespace {

// Every text goes in under the source name "m.txt", so expected messages start with "m.txt:LINE:
// ". The result holds a value only when the reader accepts the whole text. A caller that passes
// errors gets the string replaced on success too, with whatever the reader wrote.
std::optional<std::vector<ManifestEntry>> parse(const std::string& text, std::string* errors = nullptr) {
    std::ostringstream err;
    auto m = eng::parseManifest(text, "m.txt", err);
    if (errors) *errors = err.str();
    return m;
}

const char* kEveryKind =
        "# a comment\n"
        "\n"
        "image bg.png 1096x640\n"
        "    background linear 0 0 0 640 0:#8fd3ff 1:#e8f7ffcc\n"
        "\n"
        "  # a comment between ops\n"
        "\tfill #ff8800\n"
        "    stroke 4 #5a3a1a\n"
        "    rrect 10 -10 200 80.5 24\n"
        "    poly 0 80 40 0 80 80\n"
        "    stroke none\n"
        "    fill radial 40 40 30 0:#ffffff 1:#000000\n"
        "    text 110 45 40 \"Play \\\"now\\\"\"\n"
        "    emoji 48 48 80 ⭐\n"
        "image \"c_play again.jpg\" 10x20\n"
        "sound \"all done.mp3\" speak \"All done!\"\n"
        "sound m_click.mp3 synth click\n"
        "sound is_bg.ogg tune happy\n"
        "particles p_done.plist tap duration=0.3 startColorRed=0.4\n";

// The drawing ops of the first image of `text`, and the mistakes among them.
std::vector<assetgen::DrawOp> drawing(const std::string& text, std::vector<assetgen::Mistake>& mistakes) {
    auto m = parse(text);
    // A text that does not parse gives no ops and leaves mistakes untouched. An empty mistakes
    // list alone therefore does not prove success, and callers check the number of ops as well.
    if (!m || m->empty()) return {};
    return assetgen::parseDrawing(m->front(), mistakes);
}

TEST(Manifest, ReadsEveryKindOfEntry) {
    auto m = parse(kEveryKind);
    // Fatal, because the lines below dereference the optional and index into it; the same holds
    // for the size check that follows.
    ASSERT_TRUE(m);
    ASSERT_EQ(m->size(), 6u);

    const ManifestEntry& bg = (*m)[0];
    EXPECT_EQ(bg.kind, ManifestEntry::Kind::Image);
    EXPECT_EQ(bg.file, "bg.png");
    EXPECT_EQ(bg.source, "m.txt");
    EXPECT_EQ(bg.line, 3);
    EXPECT_EQ(bg.width, 1096);
    EXPECT_EQ(bg.height, 640);
    ASSERT_EQ(bg.drawing.size(), 9u);  // kept as fields for the generator, comments and blanks left out
    EXPECT_EQ(bg.drawing[0].line, 4);
    // The op name is field 0 and the numbers stay as written: "80.5" is still text here and
    // becomes 80.5 only in parseDrawing.
    EXPECT_EQ(bg.drawing[3].fields, (std::vector<std::string>{"rrect", "10", "-10", "200", "80.5", "24"}));
    // The outer quotes are gone and each \" has become a plain quote, while the blank inside the
    // quotes did not split the field.
    EXPECT_EQ(bg.drawing[7].fields.back(), "Play \"now\"");

    EXPECT_EQ((*m)[1].file, "c_play again.jpg");
    EXPECT_TRUE((*m)[1].drawing.empty());
    EXPECT_EQ((*m)[2].file, "all done.mp3");
    // The args start after the file name, and a quoted text with a blank in it counts as one arg.
    EXPECT_EQ((*m)[2].args, (std::vector<std::string>{"speak", "All done!"}));
    EXPECT_EQ((*m)[3].args, (std::vector<std::string>{"synth", "click"}));
    EXPECT_EQ((*m)[4].kind, ManifestEntry::Kind::Sound);
    EXPECT_EQ((*m)[5].kind, ManifestEntry::Kind::Particles);
    // An override stays one "name=value" string at this stage; the reader does not split it.
    EXPECT_EQ((*m)[5].args, (std::vector<std::string>{"tap", "duration=0.3", "startColorRed=0.4"}));
}

TEST(Manifest, ReportsEachMistakeWithItsLine) {
    struct Case {
        std::string line;
        std::string message;  // a part of the expected message
    };
    // Each line has one mistake, so the message it leads to is unambiguous. The sizes probe both
    // ends of the range, 0 and 5000 against a limit of 4096, as well as a missing number and
    // trailing text.
    const Case cases[] = {
        {"picture a.png 10x10", "unknown entry 'picture'"},
        {"image a.png", "want: image FILE WxH"},
        {"image a.png 0x10", "bad image size '0x10'"},
        {"image a.png 10x", "bad image size"},
        {"image a.png 5000x10", "bad image size"},
        {"image a.png 10x10x", "bad image size"},
        {"image a.gif 10x10", "an image must be .png, .jpg or .jpeg"},
        {"image ../a.png 10x10", "not a plain file name"},
        {"image dir/a.png 10x10", "not a plain file name"},
        {"sound a.png synth click", "a sound must be .mp3, .ogg or .wav"},
        {"sound a.mp3 synth", "want: sound FILE synth PRESET"},
        {"sound a.mp3 sing la", "unknown sound kind 'sing'"},
        {"sound a.mp3 speak \"\"", "speak needs a non-empty argument"},
        {"particles a.txt tap", "a particle file must be .plist"},
        {"particles a.plist", "want: particles FILE PRESET"},
        {"particles a.plist tap speed", "bad override 'speed'"},
        {"particles a.plist tap =3", "bad override '=3'"},
        {"image \"a.png 10x10", "unterminated quote"},
        {"image \"a\"b.png 10x10", "a quoted field must be followed by a blank"},
        {"image a\"b\".png 10x10", "a quote inside a field"},
        {"    fill #ffffff", "an indented drawing op must follow an image line"},
    };
    for (const Case& c : cases) {
        std::string errors;
        EXPECT_FALSE(parse("# first\n" + c.line + "\n", &errors)) << c.line;
        // rfind with position 0 can match only at the start, so this is a prefix test: the first
        // message must carry the source name and the line.
        EXPECT_EQ(errors.rfind("m.txt:2: ", 0), 0u) << c.line << " -> " << errors;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.line << " -> " << errors;
    }
}

TEST(Drawing, ReadsEveryPaintAndShape) {
    std::vector<assetgen::Mistake> mistakes;
    auto ops = drawing(kEveryKind, mistakes);
    EXPECT_TRUE(mistakes.empty());
    ASSERT_EQ(ops.size(), 9u);
    const auto& background = ops[0];
    EXPECT_EQ(background.name, "background");
    EXPECT_EQ(background.line, 4);
    EXPECT_EQ(background.paint.type, Paint::Type::Linear);
    // In "linear 0 0 0 640" the fourth number is y2, the end point of the gradient.
    EXPECT_EQ(background.paint.y2, 640);
    ASSERT_EQ(background.paint.stops.size(), 2u);
    EXPECT_DOUBLE_EQ(background.paint.stops[1].colour.b, 1.0);
    // The eight-digit colour #e8f7ffcc ends in its alpha: 0xcc is 204, and 204 / 255 is 0.8. The
    // blue before it is 0xff, which gives exactly 1.0.
    EXPECT_NEAR(background.paint.stops[1].colour.a, 0.8, 1e-9);
    EXPECT_EQ(ops[1].paint.type, Paint::Type::Solid);
    EXPECT_NEAR(ops[1].paint.colour.g, 0x88 / 255.0, 1e-9);
    // Only the width lands in numbers; the colour of a stroke goes into paint.
    EXPECT_EQ(ops[2].numbers, (std::vector<double>{4}));
    EXPECT_EQ(ops[3].numbers, (std::vector<double>{10, -10, 200, 80.5, 24}));
    // Points are kept as a flat list of x and y, so three points give six numbers.
    EXPECT_EQ(ops[4].numbers.size(), 6u);
    // "stroke none" is still an op of its own, with a paint that says None, and not a line that is
    // dropped.
    EXPECT_EQ(ops[5].paint.type, Paint::Type::None);
    EXPECT_EQ(ops[6].paint.type, Paint::Type::Radial);
    EXPECT_EQ(ops[6].paint.radius, 30);
    EXPECT_EQ(ops[7].text, "Play \"now\"");
    EXPECT_EQ(ops[8].text, "⭐");

}

TEST(Drawing, ReportsEachBadOpWithItsLine) {
    // The op is given without indentation or line end; the loop below adds both.
    struct Case {
        std::string op;
        std::string message;
    };
    // Zero and negative values are told apart: a rect, a corner or a circle is refused below 0,
    // while a radial gradient's radius, a stroke width and an emoji's size must be above 0. The
    // poly with seven numbers has three full points and a spare number, and is refused like one
    // with too few points.
    const Case cases[] = {
        {"paint #ffffff", "unknown drawing op 'paint'"},
        {"fill", "missing paint"},
        {"fill #fff", "bad colour '#fff'"},
        {"fill #gg0000", "bad colour"},
        {"fill #ff0000 #00ff00", "unexpected field after the colour"},
        {"fill sparkly", "unknown paint 'sparkly'"},
        {"fill linear 0 0 10", "linear needs 4 numbers and at least two stops"},
        {"fill linear 0 0 10 10 0:#ffffff", "at least two stops"},
        {"fill linear 0 0 10 10 0:#ffffff 1.5:#000000", "bad gradient stop '1.5:#000000'"},
        {"fill linear 0 0 10 10 0:#ffffff 1-#000000", "bad gradient stop"},
        {"fill radial 5 5 0 0:#ffffff 1:#000000", "radius above 0"},
        {"stroke 4", "stroke needs a width and a paint"},
        {"stroke 0 #000000", "bad stroke width '0'"},
        {"stroke wide #000000", "bad stroke width"},
        {"rect 1 2 3", "rect needs 4 numbers"},
        {"rect 1 2 3 four", "bad number 'four'"},
        {"rect 1 2 3 nan", "bad number 'nan'"},
        {"rect 0 0 -5 5", "must not be negative"},
        {"rrect 0 0 5 5 -1", "corner radius must not be negative"},
        {"circle 1 2 -3", "radius must not be negative"},
        {"ellipse 1 2 3", "ellipse needs 4 numbers"},
        {"arc 1 2 3 4", "arc needs 5 numbers"},
        {"poly 0 0 1 1", "poly needs at least 3 points"},
        {"poly 0 0 1 1 2 2 3", "poly needs at least 3 points"},
        {"line 0 0", "line needs at least 2 points"},
        {"emoji 1 2 3", "emoji needs 3 numbers and a text"},
        {"emoji 1 2 0 ⭐", "size must be above 0"},
        {"text 1 2 3 \"\"", "text needs a non-empty text"},
        {"origin 156", "origin needs 2 numbers"},
    };
    for (const Case& c : cases) {
        std::vector<assetgen::Mistake> mistakes;
        auto ops = drawing("image a.png 10x10\n    fill #ffffff\n    " + c.op + "\n    rect 1 2 3 4\n", mistakes);
        EXPECT_EQ(ops.size(), 2u) << c.op;  // the good ops around it stay
        // Exactly one mistake is expected, so one bad op must not cause follow-up messages. It is
        // fatal because mistakes[0] is read next, and a failure here ends the test without trying
        // the remaining cases.
        ASSERT_EQ(mistakes.size(), 1u) << c.op;
        EXPECT_EQ(mistakes[0].line, 3) << c.op;
        EXPECT_NE(mistakes[0].message.find(c.message), std::string::npos) << c.op << " -> " << mistakes[0].message;
    }
}

TEST(Manifest, ReportsEveryMistakeButNotTheOpsOfABadImageLine) {
    std::string errors;
    EXPECT_FALSE(parse("image a.png 10\n"        // 1: bad
                       "    fill #ffffff\n"     // its ops are not kept
                       "    fill\n"
                       "image b.png 10x10\n"
                       "    fill\n"             // kept: ops are the generator's to judge
                       "sound b.png synth click\n"  // 6: bad extension
                       "image a.png 4x4\n"      // fine: line 1 did not claim the name
                       "image b.png 4x4\n",     // 8: listed twice
                       &errors));
    // The whole output is compared, so it also proves silence: the ops under the bad image give no
    // message about a missing image line, and the bare "fill" under b.png gives none either.
    EXPECT_EQ(errors,
              "m.txt:1: bad image size '10' (want WxH, 1 to 4096 pixels)\n"
              "m.txt:6: a sound must be .mp3, .ogg or .wav: 'b.png'\n"
              "m.txt:8: 'b.png' is already listed at m.txt:4\n");
}

TEST(Manifest, DirectoryIsOneManifestInNameOrder) {
    TempDir dir;
    // Written before a_menus.txt, so that name order and order of creation differ.
    dir.write("b_room.txt", "image shared.png 4x4\n");
    dir.write("a_menus.txt", "image home.png 4x4\nimage shared.png 4x4\n");
    dir.write("notes.md", "image ignored.png 4x4\n");
    std::ostringstream errors;
    EXPECT_FALSE(eng::loadManifestDir(dir.path, errors));
    // Built through std::filesystem::path, so that the separator matches the one in the reported
    // names.
    std::string a = (std::filesystem::path(dir.path) / "a_menus.txt").string();
    std::string b = (std::filesystem::path(dir.path) / "b_room.txt").string();
    EXPECT_EQ(errors.str(), b + ":1: 'shared.png' is already listed at " + a + ":2\n");

    dir.write("b_room.txt", "image room.png 4x4\n");
    std::ostringstream none;
    auto m = eng::loadManifestDir(dir.path, none);
    ASSERT_TRUE(m) << none.str();
    // Two entries from a_menus.txt and one from b_room.txt; a fourth would mean that notes.md was
    // read as well.
    ASSERT_EQ(m->size(), 3u);
    EXPECT_EQ((*m)[0].file, "home.png");
    EXPECT_EQ((*m)[2].file, "room.png");
    EXPECT_EQ((*m)[2].source, b);
}

TEST(Manifest, UnreadableFileOrDirectoryIsAnError) {
    std::ostringstream errors;
    EXPECT_FALSE(eng::loadManifest("/nonexistent/manifest.txt", errors));
    EXPECT_EQ(errors.str(), "/nonexistent/manifest.txt:0: cannot read the file\n");
    std::ostringstream dirErrors;
    EXPECT_FALSE(eng::loadManifestDir("/nonexistent", dirErrors));
    EXPECT_EQ(dirErrors.str(), "/nonexistent:0: cannot read the directory\n");
}

// Writes a w x h image with SDL_image, as PNG or JPEG by the name.
void saveImage(const std::string& path, int w, int h) {
    // The ASSERT macros need a function that returns void, and a failure leaves only this helper;
    // the calling test runs on with the image absent or incomplete.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
    // Only a name ending in ".jpg" gets JPEG data; any other name gets PNG data. The result is
    // kept in rc so that the surface is freed before the assertion can return.
    int rc = path.ends_with(".jpg") ? IMG_SaveJPG(s, path.c_str(), 90) : IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    ASSERT_EQ(rc, 0) << IMG_GetError();
}

TEST(PackManifest, ABadLineDropsOnlyItselfWithOneMessageAndTheRestKeepTheirSizeLimits) {
    TempDir pack;
    pack.write("manifest.txt",
               "image a.png 10x10\n"
               "image b.png 10xten\n"         // bad: its image keeps only the general limit
               "    fill #ffffff\n"             // an op of the bad line, left out with it
               "image c.png 8x8\n"
               "    fill #ff00ff\n"
               "sound x.mp3 synth\n"            // bad
               "image a.png 5x5\n"              // bad: listed twice
               "image d.png 4x4\n");
    const std::string list = pack.file("manifest.txt");
    std::ostringstream errors;
    // Unlike parseManifest, this returns the good entries and reports the rest, so there is no
    // optional to test.
    std::vector<ManifestEntry> entries = eng::loadPackManifest(list, errors);
    std::vector<std::string> kept;
    for (const ManifestEntry& e : entries) kept.push_back(e.file + " " + std::to_string(e.width));
    // The first listing of a.png wins: its width is 10, not the 5 of the later line.
    EXPECT_EQ(kept, (std::vector<std::string>{"a.png 10", "c.png 8", "d.png 4"}));
    EXPECT_EQ(errors.str(), "tidyhome: " + list + ":2: bad image size '10xten' (want WxH, 1 to 4096 pixels); the line is left out\n"
              "tidyhome: " + list + ":6: want: sound FILE synth PRESET, sound FILE speak \"TEXT\" or sound FILE tune PRESET; the line is left out\n"
              "tidyhome: " + list + ":7: 'a.png' is already listed at " + list + ":1; the line is left out\n");
    std::ostringstream unreadable;
    EXPECT_TRUE(eng::loadPackManifest(pack.file("none.txt"), unreadable).empty());
    EXPECT_EQ(unreadable.str(), "tidyhome: " + pack.file("none.txt") +
                                    ": cannot be read, so only the general image size limit holds\n");

    // A running game reads the same: every image of a good line keeps its limit.
    saveImage(pack.file("a.png"), 20, 20);
    // At 30x30 this would be over the 10 its bad line began to declare; it must load below because
    // that line sets no limit. d.png has exactly its listed 4x4, which shows that the limit itself
    // is still allowed.
    saveImage(pack.file("b.png"), 30, 30);
    saveImage(pack.file("d.png"), 4, 4);
    eng::Assets assets(pack.path);
    eng::SdlImageDecoder decoder;
    eng::TextureCache textures(assets, decoder);
    // Capture starts after the cache is built, and the count below includes the manifest's three
    // messages, so these must appear during the get calls and only once for all of them.
    testing::internal::CaptureStderr();
    EXPECT_EQ(textures.get("a.png"), nullptr);
    EXPECT_NE(textures.get("b.png"), nullptr);
    EXPECT_NE(textures.get("d.png"), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;  // three bad lines, one refused image
    EXPECT_NE(err.find("a.png: refused, it declares 20x20 pixels (at most 10x10)"), std::string::npos) << err;
}

TEST(ImageFileSize, ReadsPngAndJpegHeaders) {
    TempDir dir;
    saveImage(dir.file("a.png"), 37, 21);
    saveImage(dir.file("b.jpg"), 300, 17);
    dir.write("c.png", "not an image at all");
    // These eight bytes are the whole PNG signature with no header after it, so a reader that
    // trusts the signature alone would have no size to return.
    dir.write("d.png", std::string("\x89PNG\r\n\x1a\n", 8));  // cut short
    EXPECT_EQ(eng::imageFileSize(dir.file("a.png")), (std::pair{37, 21}));
    // Width and height differ so that a swap shows; JPEG stores the height first. A width of 300
    // also needs both bytes of its field: 1 * 256 + 44.
    EXPECT_EQ(eng::imageFileSize(dir.file("b.jpg")), (std::pair{300, 17}));
    EXPECT_FALSE(eng::imageFileSize(dir.file("c.png")));
    EXPECT_FALSE(eng::imageFileSize(dir.file("d.png")));
    EXPECT_FALSE(eng::imageFileSize(dir.file("missing.png")));
}

TEST(CheckAssets, ListsWhatTheDirectoryLacksOrHoldsWrong) {
    std::ostringstream parseErrors;
    auto manifest = eng::parseManifest(
        "image good.png 40x30\n"
        "image photo.jpg 64x48\n"
        "image small.png 40x30\n"
        "image fake.png 8x8\n"
        "image gone.png 8x8\n"
        "sound \"all done.mp3\" speak \"All done!\"\n"
        "sound empty.mp3 synth click\n"
        "particles p_done.plist tap\n",
        "m.txt", parseErrors);
    ASSERT_TRUE(manifest) << parseErrors.str();

    // Each file puts one manifest line into a different state: right size, wrong width, not an
    // image, empty. gone.png is deliberately not written.
    TempDir dir;
    saveImage(dir.file("good.png"), 40, 30);
    saveImage(dir.file("photo.jpg"), 64, 48);
    saveImage(dir.file("small.png"), 20, 30);
    dir.write("fake.png", "text");
    // Three bytes are enough, since the check accepts this sound and objects to the other one only
    // for being empty.
    dir.write("all done.mp3", "ID3");
    dir.write("empty.mp3", "");
    dir.write("p_done.plist", "<plist/>");
    dir.write("extra.png", "not in the manifest, not a problem");

    std::ostringstream out;
    EXPECT_EQ(eng::checkAssets(dir.path, *manifest, out), 1);
    // The problems come in manifest order, one line each, and good files are not mentioned.
    EXPECT_EQ(out.str(),
              "small.png: 20x30 pixels, the manifest says 40x30\n"
              "fake.png: not a PNG or JPEG image\n"
              "gone.png: missing\n"
              "empty.mp3: empty\n");

    saveImage(dir.file("small.png"), 40, 30);
    saveImage(dir.file("fake.png"), 8, 8);
    saveImage(dir.file("gone.png"), 8, 8);
    dir.write("empty.mp3", "ID3");
    std::ostringstream clean;
    EXPECT_EQ(eng::checkAssets(dir.path, *manifest, clean), 0);
    // The 8 counts manifest entries, not files on disk: extra.png is the ninth file and is left
    // out.
    EXPECT_EQ(clean.str(), "8 files, all present\n");

    // A 2x/ folder holds every image at twice the size; sounds and particles stay in the pack.
    std::filesystem::create_directory(dir.file("2x"));
    saveImage(dir.file("2x/good.png"), 80, 60);
    // Left at the single size on purpose: 64x48 listed means 128x96 is wanted here. 2x/gone.png is
    // not written yet.
    saveImage(dir.file("2x/photo.jpg"), 64, 48);
    saveImage(dir.file("2x/small.png"), 80, 60);
    saveImage(dir.file("2x/fake.png"), 16, 16);
    std::ostringstream twice;
    // The single-size files are all in order by now, so the failure comes from the 2x folder
    // alone. The clean run above had no such folder, so its absence is no problem, but once it
    // exists it must be complete.
    EXPECT_EQ(eng::checkAssets(dir.path, *manifest, twice), 1);
    EXPECT_EQ(twice.str(),
              "2x/photo.jpg: 64x48 pixels, the manifest says 128x96 at 2x\n"
              "2x/gone.png: missing\n");
    saveImage(dir.file("2x/photo.jpg"), 128, 96);
    saveImage(dir.file("2x/gone.png"), 16, 16);
    std::ostringstream twiceClean;
    EXPECT_EQ(eng::checkAssets(dir.path, *manifest, twiceClean), 0) << twiceClean.str();

    std::ostringstream noDir;
    EXPECT_EQ(eng::checkAssets(dir.file("nothing-here"), *manifest, noDir), 1);
    EXPECT_EQ(noDir.str(), dir.file("nothing-here") + ": not a directory\n");

    std::ostringstream nothingListed;
    // An empty manifest counts as a failure even though the directory is in order, so that a check
    // that compared nothing cannot pass as a success.
    EXPECT_EQ(eng::checkAssets(dir.path, {}, nothingListed), 1);
    EXPECT_EQ(nothingListed.str(), "the manifest lists no files: nothing to check against\n");
}

} // namespace
