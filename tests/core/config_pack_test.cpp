/*
 * Tests packing a configuration folder into a zip archive with a manifest of SHA-256 digests, and
 * the checks that unpacking makes before anything is written. Pack_Bytes builds the archive.
 * Read_Pack checks it and returns either its files or a refusal with a code and a detail.
 * Unpack_Configuration writes a checked pack as a new configuration under Projects_Dir and
 * switches the workspace to it. The SHA-256 helper is tested first, because the manifest rests on
 * it.
 */
#include "app/config_pack.h"
#include "temp_dir.h"
#include "util/sha256.h"
#include "zip_maker.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::Make_Zip;
using test::Zip_Entry;

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256_Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256_Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length goes into a second block of its own.
    EXPECT_EQ(Sha256_Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes runs the hash over many blocks.
    EXPECT_EQ(Sha256_Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

struct Pack_Fixture : ::testing::Test {
    test::Temp_Dir home;
    Workspace ws;

    // Ship1 holds two configuration files, plus a bin/bank.bin and a notes.txt that the pack must
    // leave out.
    void SetUp() override {
        ws.Projects_Dir = home / "PROJECTS";
        fs::create_directories(ws.Projects_Dir);
        ASSERT_EQ(Create_Configuration(ws, "Ship1"), 0);
        home.Write("PROJECTS/Ship1/ParGen.xml", "<ParGen><RS232_ENABLE>1</RS232_ENABLE></ParGen>");
        home.Write("PROJECTS/Ship1/NMEA_0183_Set_Access.xml",
                   "<NMEA_0183><NMEA_Listener><row Enable=\"Y\"/></NMEA_Listener></NMEA_0183>");
        home.Write("PROJECTS/Ship1/bin/bank.bin", "derived, not packed");
        home.Write("PROJECTS/Ship1/notes.txt", "not a configuration file");
    }

    // Builds a manifest in the shape Read_Pack accepts, with one File element per entry and its
    // digest. A hostile case can then pass the manifest check and fail only on the check under
    // test.
    std::string Manifest_For(const std::vector<Zip_Entry>& files) {
        std::string m = "<Vantorel_Pack>";
        for (const Zip_Entry& f : files)
            m += "<File Name=\"" + f.name + "\" SHA256=\"" + Sha256_Hex(f.bytes) + "\"/>";
        return m + "</Vantorel_Pack>";
    }
};

TEST_F(Pack_Fixture, RoundTripCarriesTheConfigurationFilesOnly) {
    const fs::path archive = home / "Harbour.vcfg";
    Pack_Configuration(ws, archive);

    // Unpacking into a copy leaves ws on Ship1, so old and new paths can be compared. An empty
    // name takes the archive's file stem.
    Workspace other = ws;
    ASSERT_FALSE(Unpack_Configuration(other, archive, ""));
    const fs::path made = ws.Projects_Dir / "Harbour";
    EXPECT_EQ(other.Conf_Dir, made);
    EXPECT_EQ(other.File_ParGen, made / "ParGen.xml");
    EXPECT_TRUE(fs::is_directory(made / "bin"));
    for (const char* name : {"ParGen.xml", "NMEA_0183_Set_Access.xml"})
        EXPECT_EQ(test::Read_All(made / name), test::Read_All(ws.Conf_Dir / name)) << name;
    EXPECT_FALSE(fs::exists(made / "notes.txt"));
    EXPECT_FALSE(fs::exists(made / "bin" / "bank.bin"));
    EXPECT_FALSE(fs::exists(made / Pack_Manifest));

    // A name of its own; the New window's rules for it; an existing one stays as it was.
    ASSERT_FALSE(Unpack_Configuration(other, archive, "Ship2"));
    EXPECT_TRUE(fs::exists(ws.Projects_Dir / "Ship2" / "ParGen.xml"));
    home.Write("PROJECTS/Ship1/ParGen.xml", "changed");
    // A name that matches an existing one except in case is refused with 106, and Ship1's changed
    // file is not overwritten. A name containing a colon is refused with 105.
    EXPECT_EQ(Unpack_Configuration(other, archive, "SHIP1").text, 106);
    EXPECT_EQ(test::Read_All(ws.File_ParGen), "changed");
    EXPECT_EQ(Unpack_Configuration(other, archive, "a:b").text, 105);
}

TEST_F(Pack_Fixture, SameFilesAndDateGiveTheSameBytesAndAManifest) {
    const std::string a = Pack_Bytes(ws, "2026-12-13T10:00:00Z");
    // Two packs of the same files with the same date are byte-identical.
    EXPECT_EQ(a, Pack_Bytes(ws, "2026-12-13T10:00:00Z"));
    test::Temp_Dir out;
    const fs::path archive = out.Write("x.vcfg", a);
    // The manifest is read back with libzip directly, not through Read_Pack.
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, nullptr);
    ASSERT_NE(za, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat(za, "manifest.xml", 0, &st), 0);
    std::string manifest(st.size, '\0');
    zip_file_t* f = zip_fopen(za, "manifest.xml", 0);
    zip_fread(f, manifest.data(), st.size);
    zip_fclose(f);
    zip_close(za);
    EXPECT_NE(manifest.find("<Program>SW40352</Program>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("<Date>2026-12-13T10:00:00Z</Date>"), std::string::npos);
    EXPECT_NE(manifest.find("SHA256=\"" + Sha256_Hex(test::Read_All(ws.File_ParGen)) + "\""),
              std::string::npos);
}

TEST_F(Pack_Fixture, HostileArchivesAreRefusedAndNothingIsWritten) {
    const Zip_Entry pargen{"ParGen.xml", "<ParGen/>"};
    const Zip_Entry good_manifest{"manifest.xml", Manifest_For({pargen})};
    std::vector<Zip_Entry> many;
    for (int i = 0; i < 65; ++i)
        many.push_back({"f" + std::to_string(i), ""});
    struct Case {
        const char* what;
        std::string bytes;
        int text;
        std::string detail;
    };
    // Each case is refused with its code and a detail that begins with the offending entry. Some
    // checks share a code: a sub-folder entry, a foreign file and a name differing only in case
    // all give 1258. The zip bomb is one entry of 16 MiB plus one byte, all zeros.
    const std::vector<Case> cases = {
        {"not a zip", "PK\3\4 not really", 1250, ""},
        {"path traversal", Make_Zip({{"../ParGen.xml", "x"}, good_manifest}), 1253,
         "../ParGen.xml"},
        {"traversal inside", Make_Zip({{"bin/../../x.xml", "x"}}), 1253, "bin/../../x.xml"},
        {"absolute path", Make_Zip({{"/etc/ParGen.xml", "x"}}), 1253, "/etc/ParGen.xml"},
        {"drive path", Make_Zip({{"C:ParGen.xml", "x"}}), 1253, "C:ParGen.xml"},
        {"sub-folder", Make_Zip({{"bin/bank.bin", "x"}}), 1258, "bin/bank.bin"},
        {"other file", Make_Zip({pargen, {"notes.txt", "x"}, good_manifest}), 1258, "notes.txt"},
        {"link", Make_Zip({{"ParGen.xml", "/etc/passwd", S_IFLNK | 0777}, good_manifest}), 1254,
         "ParGen.xml"},
        {"folder", Make_Zip({{"ParGen.xml/", "", S_IFDIR | 0755}}), 1254, "ParGen.xml/"},
        {"duplicate name", Make_Zip({pargen, pargen, good_manifest}), 1255, ""},
        {"same name in other case", Make_Zip({pargen, {"PARGEN.XML", "<ParGen/>"}, good_manifest}),
         1258, "PARGEN.XML"},
        {"zip bomb", Make_Zip({{"ParGen.xml", std::string((16 << 20) + 1, '\0')}}), 1251,
         "ParGen.xml"},
        {"65 entries", Make_Zip(many), 1252, "65"},
        {"wrong digest", Make_Zip({{"ParGen.xml", "<ParGen>changed</ParGen>"}, good_manifest}),
         1256, "ParGen.xml"},
        {"file not in the manifest",
         Make_Zip({pargen, {"MQTT_Set_Topic.xml", "<x/>"}, good_manifest}), 1256,
         "MQTT_Set_Topic.xml"},
        {"file the archive lacks", Make_Zip({good_manifest}), 1259, "ParGen.xml"},
        {"no manifest", Make_Zip({pargen}), 1257, "manifest.xml"},
        {"manifest that does not parse", Make_Zip({pargen, {"manifest.xml", "<Vantorel_Pack"}}),
         1257, "manifest.xml"},
    };
    for (const Case& c : cases) {
        const Pack_Contents contents = Read_Pack(c.bytes);
        EXPECT_EQ(contents.refusal.text, c.text) << c.what << ": " << contents.refusal.detail;
        // rfind from position 0 is a prefix test, so an empty expected detail accepts any detail.
        EXPECT_EQ(contents.refusal.detail.rfind(c.detail, 0), 0u) << c.what;
        EXPECT_TRUE(contents.files.empty()) << c.what;

        // The same bytes through Unpack_Configuration must give the same code, create no Evil
        // folder and leave the workspace on Ship1.
        Workspace other = ws;
        const fs::path archive = home.Write("Evil.vcfg", c.bytes);
        EXPECT_EQ(Unpack_Configuration(other, archive, "").text, c.text) << c.what;
        EXPECT_FALSE(fs::exists(ws.Projects_Dir / "Evil")) << c.what;
        EXPECT_EQ(other.Conf_Dir, ws.Conf_Dir) << c.what;
    }
    // No traversal entry was written above the temporary home.
    EXPECT_FALSE(fs::exists(home.path().parent_path() / "ParGen.xml"));

    // The good one passes, so the table tests the checks and not the fixture.
    EXPECT_FALSE(Read_Pack(Make_Zip({pargen, good_manifest})).refusal);
}

TEST_F(Pack_Fixture, ALargeArchiveIsRefusedUnread) {
    // The archive file itself is one byte over 16 MiB and is refused unread, with the same code as
    // the zip bomb.
    const fs::path archive = home.Write("Big.vcfg", std::string((16 << 20) + 1, 'x'));
    EXPECT_EQ(Unpack_Configuration(ws, archive, "").text, 1251);
    EXPECT_FALSE(fs::exists(ws.Projects_Dir / "Big"));
}

} // namespace
} // namespace vantorel
