#include "OrvoUI/Model/Settings.h"

#include <QSettings>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace OrvoUI::Model;

namespace {

std::filesystem::path temporaryFile(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("orvo-settings-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir / "Orvo.conf";
}

// Exercises one store; `reopen` gives a store over the same data (the same
// object for memory, a new reader of the file for files).
void checkTypedValues(Settings& s, const std::function<std::shared_ptr<Settings>()>& reopen) {
    s.setBoolean("OrvoFlag", false);
    s.setString("OrvoText", "mic,system");
    s.setString("OrvoEmptyText", "");
    s.setString("OrvoUnicode", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t \"q\" = ; #");
    s.setStringArray("OrvoList", {"vi", "en"});
    s.setStringArray("OrvoOne", {"ja"});
    s.setStringArray("OrvoNone", {});
    s.setStringArray("OrvoCommaItem", {"a,b", "c"});
    const std::vector<std::uint8_t> blob{'{', '"', 'k', '"', ':', 0, 0xff, '\n', '}'};
    s.setBytes("OrvoBlob", blob);
    s.setBytes("OrvoEmptyBlob", {});
    const std::map<std::string, double> times{
        {"sg", 0.125}, {"eu", 1.0 / 3}, {"vi\xE1\xBB\x87t", 2}};
    s.setNumberMap("OrvoTimes", times);
    s.setNumberMap("OrvoNoTimes", {});
    s.setString("OrvoGone", "x");
    s.remove("OrvoGone");
    s.remove("");  // must not clear everything

    const auto r = reopen();
    EXPECT_EQ(r->boolean("OrvoFlag"), false);
    EXPECT_EQ(r->string("OrvoText"), "mic,system");
    EXPECT_EQ(r->string("OrvoEmptyText"), "");
    EXPECT_EQ(r->string("OrvoUnicode"), "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t \"q\" = ; #");
    EXPECT_EQ(r->stringArray("OrvoList"), (std::vector<std::string>{"vi", "en"}));
    EXPECT_EQ(r->stringArray("OrvoOne"), (std::vector<std::string>{"ja"}));
    EXPECT_EQ(r->stringArray("OrvoNone"), std::vector<std::string>{});
    EXPECT_EQ(r->stringArray("OrvoCommaItem"), (std::vector<std::string>{"a,b", "c"}));
    EXPECT_FALSE(r->contains("OrvoGone"));
    EXPECT_TRUE(r->contains("OrvoFlag"));
    EXPECT_EQ(r->string("OrvoMissing"), std::nullopt);
    EXPECT_EQ(r->boolean("OrvoMissing"), std::nullopt);
    EXPECT_EQ(r->stringArray("OrvoMissing"), std::nullopt);
    // A value of another type is no value of the asked type.
    EXPECT_EQ(r->boolean("OrvoText"), std::nullopt);
    EXPECT_EQ(r->string("OrvoList"), std::nullopt);
    EXPECT_EQ(r->bytes("OrvoBlob"), blob);
    EXPECT_EQ(r->bytes("OrvoEmptyBlob"), std::vector<std::uint8_t>{});
    EXPECT_EQ(r->bytes("OrvoText"), std::nullopt);
    EXPECT_EQ(r->string("OrvoBlob"), std::nullopt);
    EXPECT_EQ(r->numberMap("OrvoTimes"), times);  // every bit of each double kept
    EXPECT_EQ(r->numberMap("OrvoNoTimes"), (std::map<std::string, double>{}));
    EXPECT_EQ(r->numberMap("OrvoText"), std::nullopt);
    EXPECT_EQ(r->bytes("OrvoTimes"), std::nullopt);
}

}  // namespace

TEST(Settings, MemoryStoreKeepsTypes) {
    auto s = std::make_shared<MemorySettings>();
    checkTypedValues(*s, [&] { return s; });
    s->setBoolean("OrvoFlag", true);
    EXPECT_EQ(s->string("OrvoFlag"), std::nullopt);
    EXPECT_EQ(s->stringArray("OrvoText"), std::nullopt);
}

TEST(Settings, FileStoreRoundTripsThroughTheFile) {
    const auto path = temporaryFile("roundtrip");
    {
        FileSettings s(path);
        checkTypedValues(s, [&] {
            s.sync();
            return std::make_shared<FileSettings>(path);
        });
    }
    // The keys are written as given, in the file's general section.
    std::ifstream in(path);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(file.find("OrvoFlag=false"), std::string::npos) << file;
    EXPECT_NE(file.find("OrvoText="), std::string::npos) << file;
    std::filesystem::remove_all(path.parent_path());
}

TEST(Settings, FileStoreReadsNumberMapsOnlyWhenEveryValueIsANumber) {
    const auto path = temporaryFile("maps");
    {
        QSettings raw(QString::fromStdString(path.string()), QSettings::IniFormat);
        raw.setValue("OrvoMixed", QVariantMap{{"sg", 0.5}, {"eu", QString("fast")}});
        raw.setValue("OrvoInts", QVariantMap{{"sg", 2}});
    }
    FileSettings s(path);
    EXPECT_EQ(s.numberMap("OrvoMixed"), std::nullopt);
    EXPECT_EQ(s.numberMap("OrvoInts"), (std::map<std::string, double>{{"sg", 2.0}}));
    std::filesystem::remove_all(path.parent_path());
}

TEST(Settings, FileStoreReadsBooleansOnlyFromTheirTexts) {
    const auto path = temporaryFile("bools");
    {
        std::ofstream out(path);
        out << "[General]\nOrvoYes=true\nOrvoNo=false\nOrvoOther=yes\nOrvoOne=1\n";
    }
    FileSettings s(path);
    EXPECT_EQ(s.boolean("OrvoYes"), true);
    EXPECT_EQ(s.boolean("OrvoNo"), false);
    EXPECT_EQ(s.boolean("OrvoOther"), std::nullopt);
    EXPECT_EQ(s.boolean("OrvoOne"), std::nullopt);
    std::filesystem::remove_all(path.parent_path());
}
