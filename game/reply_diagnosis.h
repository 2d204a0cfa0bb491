#pragma once

#include <QString>

/// Why the reply is no usable "dsTV" document, in German for the operator and the log:
/// "kein XML" or "Wurzel <x> statt <dsTV>"; empty when the document itself is fine.
QString whyReplyUnusable(const QString& reply);
