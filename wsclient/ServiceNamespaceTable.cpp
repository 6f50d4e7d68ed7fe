// The runtime's default namespace table, which the gSOAP library refers to
// by name. Every context of this library gets a table of its own with the
// deployment's URIs (QuarneService.cpp); this one only satisfies the
// reference.
#include "soapH.h"

__attribute__((visibility("default")))
#include "FrontService.nsmap"
