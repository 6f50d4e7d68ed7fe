/*
 * Gives the builder interface its out-of-line virtual destructor, nothing more.
 */
#include "asset/commonlib/database/tree/TreeNodeBuilder.h"

namespace Tessilon {

ITreeNodeBuilder::~ITreeNodeBuilder() = default;

}  // namespace Tessilon
