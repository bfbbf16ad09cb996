#pragma once

// Resource identifiers of Korvalend.exe, shared by the resource script and the code.
#define KORVALEND_ICON 1
#define KORVALEND_QUERY_NORMAL 101
#define KORVALEND_QUERY_MOUSE_OVER 102
#define KORVALEND_QUERY_PRESSED 103
