// The files of a made-up library for the include rule's own test (never
// compiled): it sits in room "ui" and links only fiscora_core, and each line
// below is one case of what it may include.
#include "ui/grade/celulas.h"        // own room, a folder of it: allowed
#include "core/texto.h"              // a room it links: allowed
#include <libxml/tree.h>             // no room of ours: not checked
#include "db/conexao.h"              // a room it does not link: refused
#include "ui/configuracao/editor.h"  // a longer room, not linked: refused
#include <db/transacao.h>            // angle brackets change nothing: refused
