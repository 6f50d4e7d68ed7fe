#pragma once

// Dialog 142 "请选择": one text out of the caller's items (combo 1553, which
// sorts them). The chosen index is the chosen text's position among the
// caller's items (the first equal one), not its place in the sorted box.

#include <memory>
#include <string>
#include <vector>

class QWidget;
class QDialog;

namespace Quarne {

class CDlgSelect {
public:
    explicit CDlgSelect(QWidget* parent = nullptr);
    ~CDlgSelect();
    CDlgSelect(const CDlgSelect&) = delete;
    CDlgSelect& operator=(const CDlgSelect&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    void SetCaption(const std::string& caption) { m_strCaption = caption; }
    std::string GetSelection() const { return m_strSelection; }

    std::vector<std::string> m_items;
    std::string m_strCaption;
    std::string m_strSelection;
    int m_nSelection = -1;

private:
    bool OnInitDialog();
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Quarne
