/*
 * Gives the word for an anomaly's class: "damage" or "note".
 */
#include "tool/d88info/scan/anomaly_kinds.h"

const char* className(AnomalyClass anomalyClass) { return anomalyClass == AnomalyClass::Damage ? "damage" : "note"; }
