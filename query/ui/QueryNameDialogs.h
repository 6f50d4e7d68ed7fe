#pragma once

// The name dialogs of the query module. Each trims what was typed and
// refuses an empty text with its message (stop icon, the dialog stays
// open). A template or group name, and a new name, that could not be a file
// name inside the template folder is refused with "名称不合法!"; a query
// table ID must match [a-zA-Z_][a-zA-Z0-9_]* as a whole.
//
//   133 "请输入新建信息"  CDlgInputNewQueryTemplate: template name (1003), kind
//                          (radios 1012 "分析表" … 1015 "多维分析")
//   228 "请输入新建信息"  CDlgInputQueryTable: query table name (1004), ID (1005)
//   135 "请输入"          CDlgInputName: name (1012)
//   229 "请输入新名"      CDlgChangeName: old name (1004, read-only), new (1005)

#include <memory>
#include <string>

#include "query/QueryExport.h"

class QDialog;
class QWidget;

namespace Query {

// True for a query table ID: a letter or "_", then letters, digits and "_".
QUERY_API bool IsQueryTableID(const std::string& id);

class QUERY_API CDlgInputNewQueryTemplate {
public:
    explicit CDlgInputNewQueryTemplate(QWidget* parent = nullptr);
    ~CDlgInputNewQueryTemplate();
    CDlgInputNewQueryTemplate(const CDlgInputNewQueryTemplate&) = delete;
    CDlgInputNewQueryTemplate& operator=(const CDlgInputNewQueryTemplate&) = delete;

    // A kind of 1, 2 or 3 is fixed ("多维分析" stays open); a negative kind
    // starts at "分析表" with every choice open.
    int DoModal();
    QDialog* GetSafeHwnd() const;

    std::string m_strTemplateName;
    std::string m_strQueryTableName = "查询1";
    std::string m_strQueryTableID = "Q1";
    int m_nKind = -1;

private:
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

class QUERY_API CDlgInputQueryTable {
public:
    explicit CDlgInputQueryTable(QWidget* parent = nullptr);
    ~CDlgInputQueryTable();
    CDlgInputQueryTable(const CDlgInputQueryTable&) = delete;
    CDlgInputQueryTable& operator=(const CDlgInputQueryTable&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    std::string m_strQueryTableName;
    std::string m_strQueryTableID;

private:
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

class QUERY_API CDlgInputName {
public:
    explicit CDlgInputName(QWidget* parent = nullptr);
    ~CDlgInputName();
    CDlgInputName(const CDlgInputName&) = delete;
    CDlgInputName& operator=(const CDlgInputName&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    std::string m_strName;

private:
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

class QUERY_API CDlgChangeName {
public:
    explicit CDlgChangeName(QWidget* parent = nullptr);
    ~CDlgChangeName();
    CDlgChangeName(const CDlgChangeName&) = delete;
    CDlgChangeName& operator=(const CDlgChangeName&) = delete;

    // Whether the new name differs is the caller's test.
    int DoModal();
    QDialog* GetSafeHwnd() const;

    std::string m_strOldName;
    std::string m_strNewName;

private:
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Query
