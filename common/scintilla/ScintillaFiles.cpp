// Files of the editors: GBK on disk with CR LF line ends, UTF-8 in the
// control. Reading turns each CR LF into LF, as the text-mode read did, and
// drops one NUL byte at the very end (the asset line's files carry it);
// writing writes every line end as CR LF, and the NUL only where the
// front-end asks for it. Saving goes through a temporary file in the
// target's folder, so a failed save leaves the old file as it was.

#include "common/scintilla/ScintillaWndCore.h"

#include <QSaveFile>

#include <Qsci/qsciscintilla.h>

#include <fstream>
#include <sys/stat.h>

#include "platform/text/Text.h"

namespace ScintillaCore {

namespace {

std::string FilesCrLfToLf(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += bytes[i];
    }
    return text;
}

std::string FilesAnyEolToCrLf(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            bytes += "\r\n";
        } else {
            bytes += c;
        }
    }
    return bytes;
}

}  // namespace

bool CScintillaWndCore::LoadFile(const char* path)
{
    if (!path || !*path)
        return true;
    const std::string file(path);
    const std::size_t dot = file.rfind('.');
    SetLexer(GetFormatFromExtension(dot == std::string::npos ? path : path + dot + 1));

    struct stat info {};
    std::ifstream in(file, std::ios::binary);
    if (!in || ::stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const bool complete = !in.bad() && in.gcount() == static_cast<std::streamsize>(bytes.size());
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    const std::string text = Text::GbkToUtf8(FilesCrLfToLf(bytes));

    // ADDTEXT with the length keeps a NUL inside the text, which SETTEXT
    // would cut off there.
    SendEditor(QsciScintillaBase::SCI_CLEARALL);
    if (!text.empty() && m_pControl)
        m_pControl->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<uintptr_t>(text.size()), text.data());
    SendEditor(QsciScintillaBase::SCI_SETSAVEPOINT);
    GotoPosition(0);
    return complete;
}

bool CScintillaWndCore::SaveFile(const char* path)
{
    if (!path || !*path)
        return false;
    std::string bytes = Text::Utf8ToGbk(FilesAnyEolToCrLf(GetText()));
    if (m_options.saveTrailingNul)
        bytes += '\0';
    QSaveFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace ScintillaCore
