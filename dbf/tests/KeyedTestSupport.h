#pragma once

// Helpers of the keyed-table tests, under the names these tests use.

#include "dbf/testsupport/FailingStorage.h"
#include "platform/testsupport/TestSupport.h"

namespace KeyedTest {

using DbfTest::FailingStorage;
using ZkTest::Le32;

}  // namespace KeyedTest
