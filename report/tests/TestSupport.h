#pragma once

// Small helpers of the task library's tests: those every test program shares,
// under the names these tests use.

#include "platform/testsupport/TestSupport.h"

namespace ReportTest {

using ZkTest::ReadFile;
using ZkTest::TempDir;
using ZkTest::WriteFile;

}  // namespace ReportTest
