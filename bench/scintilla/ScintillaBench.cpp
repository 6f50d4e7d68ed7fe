// LoadFile of a 5 MB GBK script against what it does at the least: read
// the bytes, convert them to UTF-8 and hand them to QsciScintilla::setText.

#include <QApplication>
#include <QString>
#include <QWidget>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "bench/BenchStats.h"
#include "common/scintilla/ScintillaWndCore.h"
#include "platform/text/Text.h"

namespace {

// Times two ways of bringing the same GBK file into one Scintilla editor and prints their ratio.
// main writes the file, builds the editor, checks that both ways give the same text, runs the
// benchmarks and deletes the file. The path and the editor are function-local statics shared by
// the check and both benchmarks, so LoadBenchMakeFile must set the path before anything reads it.
std::string& LoadBenchPath()
{
    static std::string path;
    return path;
}

void LoadBenchMakeFile()
{
    LoadBenchPath() = "/tmp/zk-scintilla-bench-" + std::to_string(::getpid()) + ".js";
    const std::string line = Text::Utf8ToGbk("if (t01.a5 > 0) t01.a6 = \"资产合计\" + t01.a7; // 运算公式\r\n");
    std::string bytes;
    // Whole lines are appended, so the file ends a little past 5,242,880 bytes and never inside a
    // line or a two-byte character.
    while (bytes.size() < 5u * 1024 * 1024)
        bytes += line;
    // The temporary stream closes at the end of this statement, which flushes the file before
    // anything opens it.
    std::ofstream(LoadBenchPath(), std::ios::binary) << bytes;
}

struct LoadBenchHost {
    QWidget host;
    ScintillaCore::CScintillaWndCore editor{ScintillaCore::ScintillaOptions{}};
    LoadBenchHost() { editor.Create("bench", 0, CRect(0, 0, 800, 600), &host, 1); }
};

LoadBenchHost& LoadBenchEditors()
{
    // Built on the first call, which must come after main has created the QApplication, since
    // QWidget needs one.
    static LoadBenchHost host;
    return host;
}

std::string ReadConvert()
{
    std::ifstream in(LoadBenchPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Text::GbkToUtf8(bytes);
}

// Both ways must leave the same text in the editor, but for the line ends:
// LoadFile gives the editor the lines with "\n" ends.
void LoadBenchCheck()
{
    ScintillaCore::CScintillaWndCore& editor = LoadBenchEditors().editor;
    if (!editor.LoadFile(LoadBenchPath().c_str()))
        BenchStats::Stop("scintilla_bench", "LoadFile failed");
    // Taken before setText below replaces the editor's content.
    const QString loaded = editor.GetControl()->text();
    const std::string text = ReadConvert();
    editor.GetControl()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    std::string set = editor.GetControl()->text().toStdString();
    // Only this side is stripped: "a\r\n" becomes "a\n", while a '\r' left by LoadFile would still
    // show as a difference.
    set.erase(std::remove(set.begin(), set.end(), '\r'), set.end());
    BenchStats::CheckSame("scintilla_bench", "the editor's texts", loaded.toStdString(), set);
}

void LoadFile(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadBenchEditors().editor.LoadFile(LoadBenchPath().c_str()));
}
BENCHMARK(LoadFile)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void ReadConvertSetText(benchmark::State& state)
{
    for (auto _ : state) {
        // Read and converted inside the timed loop, because LoadFile also starts from the path
        // each time.
        const std::string text = ReadConvert();
        LoadBenchEditors().editor.GetControl()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
}
BENCHMARK(ReadConvertSetText)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

class LoadBenchReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        PrintRatio("LoadFile / ReadConvertSetText", "LoadFile", "ReadConvertSetText", "at most 1.2");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    LoadBenchMakeFile();
    // Creates the editor here, so its construction stays out of the timings.
    LoadBenchEditors();
    LoadBenchCheck();
    LoadBenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::remove(LoadBenchPath().c_str());
    return 0;
}
