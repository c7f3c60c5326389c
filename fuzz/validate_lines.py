#!/usr/bin/env python3
# Checks every line of a file of d88info's JSON lines against the schema:
#     validate_lines.py SCHEMA LINES
# Exits 77 (skipped) where python3-jsonschema is not installed.
import json
import sys

try:
    from jsonschema import Draft202012Validator
except ImportError:
    print("skipped: python3-jsonschema is not installed")
    sys.exit(77)

validator = Draft202012Validator(json.load(open(sys.argv[1])))
bad = 0
count = 0
for number, line in enumerate(open(sys.argv[2], encoding="utf-8"), 1):
    count += 1
    for error in validator.iter_errors(json.loads(line)):
        bad += 1
        print(number, error.message[:300])
print(count, "lines,", bad, "errors")
sys.exit(1 if bad or count == 0 else 0)
