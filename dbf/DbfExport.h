#pragma once

// The DBF library is built for two lines from one source: Marsinth for the
// asset line and Corbelle for the client line. What both lines share (DBF and
// memo files, field codecs, conditions, the key B-tree and index files, split
// table sets) is compiled once, into DbfCore, in the namespace DbfCore. The
// keyed table and the typed field setter, which differ between the lines,
// are compiled once per line, each build in an inline namespace of its own
// name, so that both can be loaded into one process.
//
// DBF_BUILD_NS names the build a target links (Marsinth or Corbelle) and
// DBF_CLIENT_LINE is set for the client line; both come with the library.
// Each build namespace sees the shared classes through a using-directive, so
// Marsinth::DfDbaseFile and Corbelle::DfDbaseFile name the one class.

#include "platform/Export.h"

#define DBF_API ZK_EXPORT

#define DBF_CORE_BEGIN namespace DbfCore {
#ifdef DBF_BUILD_NS
#define DBF_CORE_END } inline namespace DBF_BUILD_NS { using namespace ::DbfCore; }
#define DBF_NAMESPACE_BEGIN inline namespace DBF_BUILD_NS {
#define DBF_NAMESPACE_END }
#else
#define DBF_CORE_END }
#define DBF_NAMESPACE_BEGIN _Pragma("GCC error \"link Marsinth or Corbelle: DBF_BUILD_NS names the build\"")
#define DBF_NAMESPACE_END
#endif

namespace DbfCore {

// The two lines differ in a few behaviours of the shared classes (what an
// open does without a memo file, where a memo text ends). Objects of those
// classes take their line when they are made; the constructors without a
// line, which only code of one build can call, take the build's own.
enum class DbfLine { Asset, Client };

}  // namespace DbfCore

#ifdef DBF_BUILD_NS
#ifdef DBF_CLIENT_LINE
#define DBF_LINE ::DbfCore::DbfLine::Client
#else
#define DBF_LINE ::DbfCore::DbfLine::Asset
#endif
#endif
