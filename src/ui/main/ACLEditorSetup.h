#ifndef DRENOT_UI_MAIN_ACLEDITORSETUP_H_
#define DRENOT_UI_MAIN_ACLEDITORSETUP_H_

#include "ui/admin/ACLEditor.h"
#include "ui/log/RichTextServices.h"

/// What the access-control editor takes from the program: the current connection (the editor
/// sends nothing once that connection is gone), its server's version, the local database and the
/// log for warnings.
ACLEditorServices aclEditorServices(const RichTextServices &richText);

#endif
