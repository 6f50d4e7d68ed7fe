/*
 * Fixes the table format name at construction; nothing changes it later.
 */
#include "client/frame/BaseApp.h"

CBaseApp::CBaseApp() : m_strTableFormat("KW_TABLE") {}

CBaseApp::~CBaseApp() = default;
