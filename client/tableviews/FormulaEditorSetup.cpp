/*
 * Gives a formula editor its fonts, colours, margins, markers and keywords, taken from a
 * properties file with a built-in default for each setting. LoadFormulaEditorProperties reads the
 * file into the editor's own properties and SetUpFormulaEditor reads them from there, so the load
 * has to come first, on the same editor, for the file to have an effect.
 */
#include "client/tableviews/FormulaEditorSetup.h"

#include <Qsci/qsciscintillabase.h>

#include "client/tableviews/ScintillaWnd.h"
#include "common/scintilla/StyleDefinition.h"
#include "platform/fs/SettingsFolder.h"

namespace Quarne {

using Sci = QsciScintillaBase;

namespace {

// "#RRGGBB" with the hash sign optional; fewer than six digits give black.
COLORREF SetupColour(const std::string& value)
{
    // An empty value becomes "#" alone and so gives black; callers that want to keep the present
    // colour test for empty themselves.
    return ScintillaCore::ParseStyleColour(!value.empty() && value[0] == '#' ? value : "#" + value);
}

}  // namespace

void LoadFormulaEditorProperties(CScintillaWnd& editor)
{
    editor.LoadProperties((Path::SettingsFolder() + "/formulaEditor.properties").c_str());
}

void SetUpFormulaEditor(CScintillaWnd& editor, bool fixedChinese)
{
    const Properties& settings = editor.GetProperties();
    // With fixedChinese set, default.charset is not consulted at all.
    const int charset = fixedChinese ? 134 : settings.GetInt("default.charset", 134);
    const int fontSize = settings.GetInt("default.fontsize", 10);
    editor.SendEditor(Sci::SCI_STYLESETCHARACTERSET, Sci::STYLE_DEFAULT, charset);
    editor.SetStyle(Sci::STYLE_DEFAULT, RGB(0, 0, 0), RGB(255, 255, 255), "Verdana", 0, fontSize);
    // Copies the default style over all the others, so the default must be complete before this
    // line and each special style must be set after it.
    editor.SendEditor(Sci::SCI_STYLECLEARALL);
    editor.Init();
    editor.SetLexer(35);  // the case-insensitive C-like lexer
    // Marks the text as unmodified from here on.
    editor.SendEditor(Sci::SCI_SETSAVEPOINT);
    editor.ShowLineNumbers(true, settings.GetString("formula.num.teststring", "4567").c_str());
    editor.SendEditor(Sci::SCI_SETMARGINWIDTHN, 1, 20);
    editor.SendEditor(Sci::SCI_SETMARGINWIDTHN, 2, 16);
    editor.SendEditor(Sci::SCI_MARKERSETFORE, 0, static_cast<long>(RGB(0, 0, 0)));
    editor.SendEditor(Sci::SCI_MARKERSETBACK, 0, static_cast<long>(RGB(0, 255, 255)));
    const std::string markerBack = settings.GetString("formula.maker.bgcolor", "#ffff00");
    // An empty setting sends nothing and leaves the marker's colour as it was; the same holds for
    // the foreground below.
    if (!markerBack.empty())
        editor.SendEditor(Sci::SCI_MARKERSETBACK, 1, static_cast<long>(SetupColour(markerBack)));
    const std::string markerFore = settings.GetString("formula.maker.fgcolor", "#c0");
    if (!markerFore.empty())
        editor.SendEditor(Sci::SCI_MARKERSETFORE, 1, static_cast<long>(SetupColour(markerFore)));
    // This lexer lowers a word before looking it up, so words in either keyword list must be
    // written in lower case to be coloured.
    const std::string operators = settings.GetString(
        "keywords.operator", "if else switch case default break goto return for while do continue function var");
    if (!operators.empty())
        editor.SendEditor(Sci::SCI_SETKEYWORDS, 0, operators.c_str());
    const std::string methods = settings.GetString("keywords.methods", "");
    if (!methods.empty())
        editor.SendEditor(Sci::SCI_SETKEYWORDS, 1, methods.c_str());

    const COLORREF white = RGB(255, 255, 255);
    // Style 5 draws the words of keyword set 0 and style 16 those of set 1.
    editor.SetStyle(5, SetupColour(settings.GetString("keyword.operator.fgcolor", "#0000ff")), white, "", 1, 0);
    editor.SetStyle(16, SetupColour(settings.GetString("keyword.methods.fgcolor", "#C71585")), white, "", 0, 0);
    editor.SetStyle(4, SetupColour(settings.GetString("number.fgcolor", "#C71585")), white, "", 0, 0);
    const COLORREF strings = SetupColour(settings.GetString("string.fgcolor", "#C71585"));
    editor.SetStyle(6, strings, white, "", 0, 0);
    editor.SetStyle(7, strings, white, "", 0, 0);
    // The matched brace is drawn two points larger than the text: 12 for the default size of 10.
    editor.SetStyle(Sci::STYLE_BRACELIGHT, SetupColour(settings.GetString("style.bracelight.fgcolor", "#ff0000")),
                    SetupColour(settings.GetString("style.bracelight.bgcolor", "#ffffff")),
                    settings.GetString("style.bracelight.fontname", "宋体").c_str(),
                    settings.GetInt("style.bracelight.fontstyle", 1), fontSize + 2);
    editor.SetStyle(9, RGB(128, 64, 0), white, "", 0, 0);
    editor.SetStyle(10, RGB(0, 0, 128), white, "", 1, 0);
    for (int style : {1, 2})
        editor.SetStyle(style, RGB(0, 128, 0), white, "Verdana", 0, 0);
    for (int style : {3, 15})
        editor.SetStyle(style, RGB(0, 128, 128), white, "Verdana", 0, 0);
    editor.SetStyle(17, RGB(0, 128, 128), white, "Verdana", 1, 0);
    editor.Refresh();
}

}  // namespace Quarne
