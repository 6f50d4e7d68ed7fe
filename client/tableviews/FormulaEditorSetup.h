#pragma once

// The look of the formula editors: the settings of "formulaEditor.properties"
// applied to an editor window after its properties were loaded, as the
// formula editor view and the formula editor dialog both set it up.

namespace Quarne {

class CScintillaWnd;

// Loads "formulaEditor.properties" of the settings folder into the editor.
void LoadFormulaEditorProperties(CScintillaWnd& editor);
// The set-up from the editor's properties. With fixedChinese the code page
// and the character set of the default style are not read from them (the
// dialog's set-up); the control itself always holds UTF-8.
void SetUpFormulaEditor(CScintillaWnd& editor, bool fixedChinese);

}  // namespace Quarne
