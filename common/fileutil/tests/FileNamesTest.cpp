/*
 * Table-driven checks of text helpers for numbers, file names and organisation codes. Each test
 * walks rows of input and expected result, and streams the input into the assertion so that a
 * failure names its row. The tests create no files, so the paths are only text.
 */
#include <string>

#include <gtest/gtest.h>

#include "common/fileutil/FileUtil.h"

TEST(FileNames, TrimZero)
{
    struct Row {
        const char* number;
        const char* trimmed;
    };
    // Zeros are dropped only after a decimal point, and a point left bare goes too: "100" stays,
    // "10." becomes "10", ".00" becomes empty.
    for (const Row& row : {Row{"12.500", "12.5"}, Row{"3.000", "3"}, Row{"100", "100"}, Row{"0.00", "0"},
                           Row{".00", ""}, Row{"000.000", "000"}, Row{"1.05", "1.05"}, Row{"10.", "10"},
                           Row{"", ""}, Row{"-2.50", "-2.5"}})
        EXPECT_EQ(TrimZero(row.number), row.trimmed) << row.number;
}

TEST(FileNames, NameWithoutFolderAndExtension)
{
    struct Row {
        const char* path;
        const char* name;
    };
    // Only a dot in the last component starts an extension, and not when it is that component's
    // first character, so ".hidden" stays whole.
    for (const Row& row : {Row{"/a/report.old.txt", "report.old"}, Row{"/data/report.xml", "report"},
                           Row{"report", "report"}, Row{"/data/.hidden", ".hidden"}, Row{"/report.txt", "report"},
                           Row{"/data/", ""}, Row{"/d.x/name", "name"}, Row{"统计/报表.xml", "报表"}})
        EXPECT_EQ(getFileNameFromPath(row.path), row.name) << row.path;
}

TEST(FileNames, ExtensionReplaced)
{
    struct Row {
        const char* path;
        const char* extension;
        const char* result;
    };
    // The cut is at the last dot of the whole path, even one in a folder name; without a dot the
    // extension is appended.
    for (const Row& row : {Row{"/data/a.dbf", ".xml", "/data/a.xml"}, Row{"/data.old/a", ".xml", "/data.xml"},
                           Row{"/data/a", ".xml", "/data/a.xml"}, Row{"a.b.c", ".d", "a.b.d"}, Row{"", ".x", ".x"}})
        EXPECT_EQ(getFileName(row.path, row.extension), row.result) << row.path;
}

TEST(FileNames, OrganisationCodeCheck)
{
    struct Row {
        const char* code;
        int result;
        const char* check;
    };
    // The expected characters fit the weights 3, 7, 9, 10, 5, 8, 4, 2 and 11 minus the sum modulo
    // 11. D2143569, with D as 13, sums to 199, remainder 1, which leaves 10, written X.
    const Row rows[] = {
        {"D2143569", 1, "X"}, {"12345678", 1, "8"}, {"00000000", 1, "0"}, {"#1234567", 1, "3"},
        {"1234567", 0, "?"},  {"123456789", 0, "?"}, {"1234-678", 0, "?"}, {"123456中", 0, "?"},
    };
    for (const Row& row : rows) {
        // The marker must survive a refused code, which shows that check is written on success
        // only.
        std::string check = "?";
        EXPECT_EQ(getIDC(row.code, check), row.result) << row.code;
        EXPECT_EQ(check, row.check) << row.code;
    }
}

TEST(FileNames, LegalFileNames)
{
    struct Row {
        const char* name;
        bool legal;
    };
    // Blanks around a name are accepted, but they cannot rescue a name that is otherwise blank,
    // "." or "..".
    const Row rows[] = {
        {"report.xml", true}, {"  spaced name  ", true}, {"报表", true}, {"...x", true},
        {"", false},          {"   ", false},            {".", false},   {"..", false},   {" .. ", false},
        {"a/b", false},       {"a\\b", false},           {"a<b", false}, {"a>b", false},  {"a|b", false},
        {"a*b", false},       {"a?b", false},            {"a:b", false}, {"a\"b", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsLegalFileName(row.name), row.legal) << row.name;
}
