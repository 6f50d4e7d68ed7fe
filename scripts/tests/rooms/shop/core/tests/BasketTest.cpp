// A room's tests may use the fixture room, but follow their room otherwise.

#include "shop/demo/Sample.h"
#include "shop/frame/Window.h"
