// Targets: the select tool's drag at most 1.5 times the bare MoveTo loop;
// SetDealText of CODE 128 values at most 1.2 times libzint's encoding.
// Before the timing both pairs are checked to give the same result: the
// same places of every object, the same symbol picture.

#include <zint.h>

#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "print/design/DrawObjAdapter.h"
#include "print/design/DrawTool.h"
#include "platform/gdi/Bitmap.h"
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
    void DrawDragRects(const std::list<CDrawBase*>&) override {}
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

constexpr const char* kProgram = "printdesign_bench";

// A timed round is ten drags of 100 moves each, so that one round lasts
// long enough to measure steadily.
constexpr int kDrags = 10;
constexpr int kMoves = 100;

// Where the mouse stands at each move, from the point it grabbed: (m, m)
// at move m, and (0, 0) before the first. Both sides read their steps from
// here, as the tool reads them from the mouse: a loop with a constant step
// lets the compiler fold work that the tool cannot.
const std::vector<CPoint>& MousePath()
{
    static const std::vector<CPoint> path = [] {
        std::vector<CPoint> points;
        for (int m = 0; m <= kMoves; ++m)
            points.emplace_back(m, m);
        return points;
    }();
    return path;
}

// The select tool drags the selection along the path, grabbing the first
// object at its middle wherever the drags before left it.
void Drag(DrawToolManager* tools, BenchView& view)
{
    const std::vector<CPoint>& path = MousePath();
    const CPoint grab = view.setup.m_selection.front()->GetPosition().CenterPoint();
    tools->OnLButtonDown(&view, MK_LBUTTON, grab);
    for (int m = 1; m <= kMoves; ++m)
        tools->OnMouseMove(&view, MK_LBUTTON, CPoint(grab.x + path[m].x, grab.y + path[m].y));
    tools->OnLButtonUp(&view, 0, CPoint(grab.x + path[kMoves].x, grab.y + path[kMoves].y));
    view.m_bCaptured = false;
}

// The same steps, object by object.
void MoveLoop(BenchView& view)
{
    const std::vector<CPoint>& path = MousePath();
    for (int m = 1; m <= kMoves; ++m) {
        const int dx = path[m].x - path[m - 1].x;
        const int dy = path[m].y - path[m - 1].y;
        for (CDrawBase* object : view.setup.m_selection) {
            CRect r = object->GetPosition();
            r.OffsetRect(dx, dy);
            object->MoveTo(r);
        }
    }
}

// The layout is made once, outside the timing; each round moves the
// objects on from where the round before left them.
void BM_DragSelection(benchmark::State& state)
{
    DrawToolManager* tools = DrawToolMgrFactory::GetInstance()->GetToolManager(0);
    tools->SetToolID(0);
    BenchView view;
    FillLayout(view.setup);
    for (auto _ : state) {
        for (int d = 0; d < kDrags; ++d)
            Drag(tools, view);
    }
}

void BM_MoveLoop(benchmark::State& state)
{
    BenchView view;
    FillLayout(view.setup);
    for (auto _ : state) {
        for (int d = 0; d < kDrags; ++d)
            MoveLoop(view);
    }
    benchmark::DoNotOptimize(view.setup.m_selection.front()->GetPosition());
}

std::string Places(const CTablePrintSetup& setup)
{
    std::string text;
    for (const CDrawBase* object : setup.m_selection) {
        const CRect r = object->GetPosition();
        text += std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                std::to_string(r.bottom) + ";";
    }
    return text;
}

// Result check: every object ends at the same place both ways, and has
// moved.
void CheckSameDrag()
{
    DrawToolManager* tools = DrawToolMgrFactory::GetInstance()->GetToolManager(0);
    BenchView dragged, moved, before;
    FillLayout(dragged.setup);
    FillLayout(moved.setup);
    FillLayout(before.setup);
    tools->SetToolID(0);
    for (int d = 0; d < kDrags; ++d) {
        Drag(tools, dragged);
        MoveLoop(moved);
    }
    const std::string places = Places(dragged.setup);
    BenchStats::CheckSame(kProgram, "the places after the drag and after the MoveTo loop", places,
                          Places(moved.setup));
    if (places == Places(before.setup))
        BenchStats::Stop(kProgram, "the drag moved nothing");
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

// libzint's CODE 128 raster of the value at scale 2, handed to use.
template <class Use>
void ZintEncode(const std::string& value, Use&& use)
{
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_CODE128;
    symbol->scale = 2;
    ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(value.data()),
                               static_cast<int>(value.size()), 0);
    use(*symbol);
    ZBarcode_Delete(symbol);
}

void BM_ZintAlone(benchmark::State& state)
{
    const std::vector<std::string> values = CodeValues();
    for (auto _ : state) {
        for (const std::string& value : values)
            ZintEncode(value, [](const zint_symbol& symbol) { benchmark::DoNotOptimize(symbol.bitmap); });
    }
}

// Result check: for the first and the last value the barcode object's
// picture is libzint's raster, the same size and the same pixels.
void CheckSameSymbols()
{
    const std::vector<std::string> values = CodeValues();
    CDrawBarCode code(CRect(0, 0, 1000, 300));
    code.SetType(3);
    for (const std::string& value : {values.front(), values.back()}) {
        code.SetDealText(value);
        const CBitmap* ours = code.GetBitmap();
        if (!ours || ours->IsEmpty())
            BenchStats::Stop(kProgram, "SetDealText gave no picture of " + value);
        ZintEncode(value, [&](const zint_symbol& symbol) {
            if (!symbol.bitmap)
                BenchStats::Stop(kProgram, "libzint gave no raster of " + value);
            const std::string what = "the symbols of " + value;
            BenchStats::CheckSame(kProgram, (what + ": width").c_str(), ours->GetWidth(), symbol.bitmap_width);
            BenchStats::CheckSame(kProgram, (what + ": height").c_str(), ours->GetHeight(), symbol.bitmap_height);
            const unsigned char* rgb = symbol.bitmap;
            for (int y = 0; y < symbol.bitmap_height; ++y)
                for (int x = 0; x < symbol.bitmap_width; ++x, rgb += 3)
                    if (ours->GetPixel(x, y) != RGB(rgb[0], rgb[1], rgb[2]))
                        BenchStats::Stop(kProgram, what + " differ at pixel (" + std::to_string(x) + ", " +
                                                       std::to_string(y) + ")");
        });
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
    CheckSameDrag();
    CheckSameSymbols();
    DesignReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
