#pragma once

// The two query windows: the design window "Query.509" "查询设计", with the
// design tabs, the template folder pane 131 on the left and menu 509 with
// bars 标准, 设计, 编辑, 缩放; and the result window "Query.448" "查询结果",
// with the result tabs, menu 448 and bars 标准, 编辑, 缩放. The menus and
// bars live in the client's command bars (the query environment's main
// window) while the window is active.

#include <memory>

#include "query/QueryExport.h"
#include "query/ui/ChildFrame.h"

namespace Query {

class CDirectoryView;
class CQueryDesignDoc;

class QUERY_API CQueryDesignFrame : public CChildFrame {
public:
    CQueryDesignFrame();
    ~CQueryDesignFrame() override;

    bool OnCreate() override;
    void OnUpdateFrameMenu(bool activate) override;
    CQueryDesignDoc* GetDesignDocument() const;
    CDirectoryView* GetDirectoryView() const { return m_pDirectory.get(); }
    // Pane 131 gets its folder view the first time it is shown.
    void ShowDirectoryPane();

protected:
    void OnPaneShown(int id) override;
    void CloseDocument() override;

private:
    std::unique_ptr<CDirectoryView> m_pDirectory;
};

class QUERY_API CQueryResultFrame : public CChildFrame {
public:
    CQueryResultFrame();
    bool OnCreate() override;
    void OnUpdateFrameMenu(bool activate) override;
};

}  // namespace Query
