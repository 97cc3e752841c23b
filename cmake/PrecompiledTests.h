// Precompiled once and shared by the test programs: the window set plus
// GoogleTest and Qt Test.
#pragma once

#include "PrecompiledWidgets.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
