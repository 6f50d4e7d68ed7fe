// The job of "上报久其数据" on 20,000 source records with a 10 MB file in
// the vendor's data folder (copy of the folder, conversion into the
// vendor's table, check trailers, packing, header, copy into the output
// folder) against the same work done bare: a DfDbaseFile append loop over
// the same records and CZipArchive packing the same folder directly, then
// a plain copy. Also the header step against a plain copy of the package
// that replaces an existing copy, as the step replaces the package.
// Ours and the reference run in turn, the order alternating; the ratios
// are of process CPU time.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bench/BenchStats.h"
#include "common/fileutil/FileUtil.h"
#include "dbf/Database.h"
#include "dbf/DbaseFile.h"
#include "dbf/DbfFieldArray.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/ZipArchive.h"
#include "plugins/ravmuth/JioPackager.h"
#include "plugins/ravmuth/JioUploadJob.h"
#include "plugins/template/PropertiesReader.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecords = 20000;
// The size has to stay a multiple of 16, because the loop that fills big.bin writes whole 16-byte
// lines; 10,485,760 bytes make 655,360 of them.
constexpr std::size_t kBigBytes = 10 * 1024 * 1024;
const char* const kProgram = "ravmuth_bench";

void Check(bool ok, const char* what)
{
    if (!ok)
        BenchStats::Stop(kProgram, what);
}

// Binary mode keeps the CRLF pairs and the raw table bytes as given. The temporary stream closes
// at the end of the statement, so the file is complete when the function returns.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Makes a table in two passes: one object saves the bare field layout, a second opens that file
// and appends the rows. With no rows the result is an empty table that has its structure, which is
// how the target B01.DBF starts out.
void PlainTable(const fs::path& path, const std::vector<DBASE_FIELD>& fields,
                const std::vector<std::vector<std::string>>& rows)
{
    {
        // The inner scope ends the maker's life before the same path is opened for appending.
        DfDbaseFile maker(path.string());
        for (const DBASE_FIELD& f : fields)
            maker.AddField(f);
        Check(maker.Save(0x03) == 1, "a table");
    }
    DfDbaseFile file;
    Check(file.OpenDBF(path.string()) == 1, "a table");
    for (const auto& row : rows) {
        // The record is appended first, then filled. Values go in by position, so each row must
        // follow the order of the fields.
        Check(file.AddByBuffer() == 1, "a row");
        for (std::size_t i = 0; i < row.size(); ++i)
            file.SetFieldValue(static_cast<int>(i), row[i]);
    }
    Check(file.Flush() == 1, "a table");
    file.CloseDBF();
}

// Builds the whole task folder on disk before anything is timed. The path members are initialised
// from one another in the order they are declared, so rootScratch must stay first and root must
// come before task, period and out.
struct BenchTask {
    BenchStats::ScratchFolder rootScratch{BenchStats::ScratchFolder::InTemp("ravmuth-bench"), false};
    fs::path root = rootScratch.Path();
    fs::path task = root / "task";
    fs::path period = task / "db/202611";
    fs::path out = root / "out";
    // The bare loop writes these fields by index (0 code, 1 name, 2 amount), so a change of order
    // here has to be made there too.
    std::vector<DBASE_FIELD> target{CDbfFieldArray::MakeField("DWDM", 'C', 6, 0),
                                    CDbfFieldArray::MakeField("DWMC", 'C', 20, 0),
                                    CDbfFieldArray::MakeField("ZCHJ", 'N', 16, 2)};

    BenchTask()
    {
        for (const fs::path& folder : {task / "JIO/JQ", period, out})
            fs::create_directories(folder);
        // The paths must match the files written below: JIO\JQ holds the data, JIO\map is map.dbf
        // without its extension. The Data folder named here is also where the job's table is
        // looked for after a run, and T is the task name of the request.
        std::string settings =
            "tasklist=T\r\ndatafolder=Data\r\nT.datapath=.\\JIO\\JQ\r\nT.jqheadfile=.\\JIO\\TASKINFO.INI\r\n"
            "T.referfilename=.\\JIO\\map\r\n";
        WriteBytes(task / "JIO/config.properties", settings);
        // The 256 entries of the reflected CRC-32 table, each stored low byte first, 1,024 bytes
        // in all. For example n = 128 is shifted down to 1 in seven steps, the eighth yields
        // 0xEDB88320, and the bytes written are 20 83 B8 ED.
        std::string table;
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            for (int i = 0; i < 4; ++i)
                table += static_cast<char>(c >> (8 * i));
        }
        WriteBytes(task / "JIO/jiocheck.tab", table);
        WriteBytes(task / "JIO/TASKINFO.INI", "[TaskInfo]\r\nTaskName=T\r\n");
        PlainTable(task / "JIO/JQ/B01.DBF", target, {});
        std::string big(kBigBytes, ' ');
        // A fixed seed gives the same digits in every run, so the packing work is repeatable; the
        // unsigned arithmetic wraps by definition.
        unsigned state = 7;
        for (std::size_t i = 0; i < big.size(); i += 16) {
            state = state * 1103515245u + 12345u;
            // Writes 15 characters and a terminating null, which the newline then overwrites. A
            // state shifted by 8 has at most 8 digits, so the padded width is never exceeded.
            std::snprintf(&big[i], 16, "%15u", state >> 8);
            big[i + 15] = '\n';
        }
        WriteBytes(task / "JIO/JQ/big.bin", big);
        // Pairs the target's fields with the source's: DWMC from DWMC, ZCHJ from ZC, with
        // P_MAINCODE as the key. The bare loop copies the same pairs by hand, so both must change
        // together.
        const std::vector<std::vector<std::string>> mapping{
            {"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", ""},
            {"SYS_TABLE_BEGIN", "B01", "S", "", "", ""},
            {"SYS_FIELD_BEGIN", "", "", "", "", ""},
            {"", "DWMC", "DWMC", "", "", ""},
            {"", "ZCHJ", "ZC", "", "", ""},
            {"SYS_FIELD_END", "", "", "", "", ""},
            {"SYS_TABLE_END", "", "", "", "", ""}};
        std::vector<DBASE_FIELD> six;
        for (const char* name : {"KIND", "F1", "F2", "F3", "F4", "F5"})
            six.push_back(CDbfFieldArray::MakeField(name, 'C', 30, 0));
        PlainTable(task / "JIO/map.dbf", six, mapping);

        std::vector<DBASE_FIELD> source{CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0),
                                        CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0),
                                        CDbfFieldArray::MakeField("DWMC", 'C', 20, 0),
                                        CDbfFieldArray::MakeField("ZC", 'B', 8, 0)};
        MnDatabase db;
        Check(db.Create(period.string().c_str(), "S", source.data(), static_cast<long>(source.size()),
                        {"P_MAINCODE"}, 1),
              "the source table");
        db.BeginAppends();
        for (int i = 0; i < kRecords; ++i) {
            // Six digits fill the key field exactly and keep the 20,000 keys distinct, from 000000
            // to 019999.
            const std::string key = Format("%06d", i);
            Check(db.AddRecord("", key), "a source record");
            db.SetKeyFields(key);
            db.SetFieldValue(2, Format("单位%d", i));
            // Multiples of 1.25 need at most two decimals, which is what ZCHJ holds; the largest
            // is 19999 * 1.25 = 24998.75.
            db.SetFieldValue(3, i * 1.25);
            Check(db.Update(), "a source record");
        }
        Check(db.EndAppends() && db.Close(), "the source table");
    }

    Ravmuth::JioFolders Folders() const
    {
        Ravmuth::JioFolders folders;
        // The trailing slash matters: the bench itself appends "Data/B01.DBF" directly to
        // tempFolder.
        folders.taskFolder = task.string() + "/";
        folders.periodFolder = period.string() + "/";
        folders.settingsPath = (task / "JIO/config.properties").string();
        folders.tempFolder = (task / "temp").string() + "/";
        folders.attachmentFolder = (period / "附件").string();
        folders.period = 11;
        return folders;
    }
};

// What the job wrote: the records of the package's B01 are not read back,
// the package's size is compared instead (both pack the same bytes).
std::uintmax_t SizeOf(const fs::path& path)
{
    // With an error code a missing file does not throw but yields the largest uintmax_t, which
    // then shows up as a size mismatch.
    std::error_code ec;
    return fs::file_size(path, ec);
}

}  // namespace

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    BenchTask bench;
    // Loaded once here, so reading the settings file is not part of the job's time.
    ZvTemplate::CFilePropertiesReader settings((bench.task / "JIO/config.properties").string());
    settings.LoadFile();
    Ravmuth::JioJobRequest request;
    request.taskName = "T";
    request.outputFolder = bench.out.string() + "/";
    request.fileName = "X.jio";
    const fs::path scratch = bench.root / "bare";

    unsigned long oursRecords = 0, bareRecords = 0;
    auto ours = [&] {
        const Ravmuth::JioFolders folders = bench.Folders();
        // Each run starts from an emptied temp folder. The second deletion has to wait until the
        // record count has been read from the job's table; both deletions and that check fall
        // within our side's time.
        dfDeleteFiles(folders.tempFolder);
        Ravmuth::CJioUploadJob job(folders, settings);
        Check(job.Run(request), "the job");
        DfDbaseFile check;
        Check(check.OpenDBF(folders.tempFolder + "Data/B01.DBF") == 1, "the job's table");
        oursRecords = check.GetTotalCount();
        check.CloseDBF();
        dfDeleteFiles(folders.tempFolder);
    };
    auto bare = [&] {
        fs::remove_all(scratch);
        fs::create_directories(scratch / "Data");
        // The destination comes first and the source second, and 0 means success. This brings over
        // the empty B01.DBF as well as big.bin.
        Check(CopyDirectory((scratch / "Data").string().c_str(), (bench.task / "JIO/JQ").string().c_str(), "", 1) == 0,
              "the bare copy");
        MnDatabase source;
        Check(source.Open(bench.period.string().c_str(), "S"), "the source");
        DfDbaseFile target;
        Check(target.OpenDBF((scratch / "Data/B01.DBF").string()) == 1, "the bare target");
        std::string key, name;
        double number = 0;
        // An empty source leaves live false from the start, so the loop body is skipped.
        for (bool live = source.MoveFirst() && !source.IsEOF(); live; live = source.MoveNext() && !source.IsEOF()) {
            source.GetFieldValue(1, key);
            source.GetFieldValue(2, name);
            source.GetFieldValue(3, number);
            Check(target.AddByBuffer() == 1, "a bare record");
            target.SetFieldValue(0, key);
            target.SetFieldValue(1, name);
            target.SetFieldValue(2, number);
        }
        // The table is flushed and closed before packing, so that the archive gets all its
        // records.
        Check(target.Flush() == 1, "the bare target");
        bareRecords = target.GetTotalCount();
        target.CloseDBF();
        (void)source.Close();
        CZipArchive zip;
        zip.Open((scratch / "X.zip").string(), CZipArchive::zipCreate);
        zip.AddNewFile((scratch / "Data").string(), "Data");
        zip.AddNewFile((scratch / "Data/B01.DBF").string(), "Data/B01.DBF");
        zip.AddNewFile((scratch / "Data/big.bin").string(), "Data/big.bin");
        zip.Close();
        // X.zip also stays in the scratch folder, where the header step takes it as its input; the
        // next bare run clears it away.
        fs::copy_file(scratch / "X.zip", bench.out / "bare.zip", fs::copy_options::overwrite_existing);
    };

    BenchStats::Pairs job, header;
    const int repetitions = BenchStats::kDefaultRepetitions;
    for (int r = 0; r < repetitions; ++r) {
        BenchStats::Times a, b;
        // Whichever side runs first, a is our time and b the bare one. Both orders leave the bare
        // package in place for the header step.
        if (r % 2 == 0) {
            const auto t0 = BenchStats::Now();
            ours();
            const auto t1 = BenchStats::Now();
            bare();
            b = BenchStats::Now() - t1;
            a = t1 - t0;
        } else {
            const auto t0 = BenchStats::Now();
            bare();
            const auto t1 = BenchStats::Now();
            ours();
            a = BenchStats::Now() - t1;
            b = t1 - t0;
        }
        job.Add(a, b);
        BenchStats::CheckSame(kProgram, "records", static_cast<double>(oursRecords), static_cast<double>(bareRecords));

        // The header step over the bare package against copying it. The
        // step replaces the package (a new file written beside it and
        // renamed over it, the old one's pages and blocks freed), so the
        // copy replaces an existing copy the same way rather than filling
        // a name that is free.
        const fs::path package = scratch / "X.zip";
        const fs::path headed = scratch / "H.jio";
        const fs::path copied = scratch / "C.zip";
        // Done before the clock starts. A fresh copy each round keeps headers from piling up on a
        // package that already has one.
        fs::copy_file(package, headed, fs::copy_options::overwrite_existing);
        fs::copy_file(package, copied, fs::copy_options::overwrite_existing);
        const auto h0 = BenchStats::Now();
        Check(Ravmuth::CJioPackager().AddHeaders({headed.string()}, (bench.task / "JIO/TASKINFO.INI").string()) == 1,
              "the header step");
        const auto h1 = BenchStats::Now();
        fs::copy_file(package, scratch / "C.zip.tmp", fs::copy_options::overwrite_existing);
        fs::rename(scratch / "C.zip.tmp", copied);
        const auto h2 = BenchStats::Now();
        header.Add(h1 - h0, h2 - h1);
        // The headed package must grow by exactly 86 + 18 bytes plus the length of TASKINFO.INI.
        // That file has 24 bytes here, so the growth is 128.
        BenchStats::CheckSame(kProgram, "header size", static_cast<double>(SizeOf(headed)),
                              static_cast<double>(SizeOf(package) + 86 + SizeOf(bench.task / "JIO/TASKINFO.INI") + 18));
        BenchStats::CheckSame(kProgram, "copy size", static_cast<double>(SizeOf(copied)),
                              static_cast<double>(SizeOf(package)));
    }
    std::printf("%d records, a %zu-byte file in the data folder\n", kRecords, kBigBytes);
    job.Print("upload job vs bare append + zip", "target 1.3x");
    header.Print("header step vs plain copy", "target 1.1x");
    return 0;
}
