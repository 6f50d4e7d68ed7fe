#include "asset/commonlib/database/tree/Catalog.h"

namespace Tessilon {

Catalog::Catalog() = default;
Catalog::~Catalog() = default;

}  // namespace Tessilon
