// Targets: the select tool's drag at most 1.5 times the bare MoveTo loop;
// SetDealText of CODE 128 values at most 1.2 times libzint's encoding.

#include <zint.h>

#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "print/design/DrawObjAdapter.h"
#include "print/design/DrawTool.h"
#include "print/design/barcode/DrawBarCode.h"
#include "table/print/DrawRect.h"
#include "table/print/TablePrintSetup.h"

namespace {

// A view that does nothing: what the tools cost by themselves.
class BenchView : public ZelkorPrint::PrintDrawObjAdapter {
public:
    QWidget* CaptureMouse() override { m_bCaptured = true; return nullptr; }
    bool IsMouseCaptured() override { return m_bCaptured; }
    void InvalidateObject(CDrawBase*) override {}
    void DrawObjectDragRect(CDrawBase*) override {}
    void InvalidateView(bool) override {}
    void ScrollView(int, int, bool) override {}
    void DrawNetRect(const CRect&) override {}
    void MoveNetRect(const CRect&, const CRect&) override {}
    void EraseNetRect(const CRect&) override {}
    void EditObjectProperties(CDrawBase*) override {}
    void LPtoDP(CPoint&) override {}
    void LPtoDP(CRect&) override {}
    void DPtoLP(CRect&) override {}
    void DPtoLP(CPoint&) override {}
    void RedrawView() override {}
    CTablePrintSetup* GetPrintSetup() override { return &setup; }
    int GetCurrentPageIndex() override { return 0; }

    CTablePrintSetup setup;
    bool m_bCaptured = false;
};

void FillLayout(CTablePrintSetup& setup)
{
    for (int i = 0; i < 200; ++i) {
        auto* rect = new CDrawRect(CRect(400 + i * 10, 400, 500 + i * 10, 500), CDrawRect::rectangle);
        rect->SetAreaGraph(1);
        setup.Add(rect);
        setup.m_selection.push_back(rect);
    }
}

void BM_DragSelection(benchmark::State& state)
{
    DrawToolManager* tools = DrawToolMgrFactory::GetInstance()->GetToolManager(0);
    for (auto _ : state) {
        state.PauseTiming();
        BenchView view;
        FillLayout(view.setup);
        tools->SetToolID(0);
        state.ResumeTiming();
        tools->OnLButtonDown(&view, MK_LBUTTON, CPoint(450, 450));
        for (int m = 1; m <= 100; ++m)
            tools->OnMouseMove(&view, MK_LBUTTON, CPoint(450 + m, 450 + m));
        tools->OnLButtonUp(&view, 0, CPoint(550, 550));
        view.m_bCaptured = false;
    }
}

void BM_MoveLoop(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        BenchView view;
        FillLayout(view.setup);
        state.ResumeTiming();
        for (int m = 1; m <= 100; ++m) {
            for (CDrawBase* object : view.setup.m_selection) {
                CRect r = object->GetPosition();
                r.OffsetRect(1, 1);
                object->MoveTo(r);
            }
        }
    }
}

std::vector<std::string> CodeValues()
{
    std::vector<std::string> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back("SB" + std::to_string(100000 + i));
    return values;
}

void BM_BarcodeDealText(benchmark::State& state)
{
    const std::vector<std::string> values = CodeValues();
    CDrawBarCode code(CRect(0, 0, 1000, 300));
    code.SetType(3);
    for (auto _ : state) {
        for (const std::string& value : values)
            code.SetDealText(value);
        benchmark::DoNotOptimize(code.HasBitmap());
    }
}

void BM_ZintAlone(benchmark::State& state)
{
    const std::vector<std::string> values = CodeValues();
    for (auto _ : state) {
        for (const std::string& value : values) {
            zint_symbol* symbol = ZBarcode_Create();
            symbol->symbology = BARCODE_CODE128;
            symbol->scale = 2;
            ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(value.data()),
                                       static_cast<int>(value.size()), 0);
            benchmark::DoNotOptimize(symbol->bitmap);
            ZBarcode_Delete(symbol);
        }
    }
}

BENCHMARK(BM_DragSelection)->MeasureProcessCPUTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveLoop)->MeasureProcessCPUTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarcodeDealText)->MeasureProcessCPUTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZintAlone)->MeasureProcessCPUTime()->Iterations(2)->Unit(benchmark::kMillisecond);

class DesignReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        PrintRatio("drag / bare MoveTo loop", "BM_DragSelection", "BM_MoveLoop", "at most 1.5");
        PrintRatio("SetDealText / libzint alone", "BM_BarcodeDealText", "BM_ZintAlone", "at most 1.2");
    }
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    DesignReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
