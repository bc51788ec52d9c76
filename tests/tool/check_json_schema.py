"""Checks a JSON document against kanafix-tool's JSON schema.

Usage: check_json_schema.py SCHEMA DOCUMENT

Knows the keywords the schema uses (type, const, enum, properties, required,
additionalProperties, items, $ref into $defs, anyOf, not, if/then, pattern,
minimum, minLength) and refuses a schema that uses any other, so a keyword
added to the schema cannot pass unchecked. Exits 0 when the document holds,
1 with the first problem and where it is otherwise.
"""
import json
import re
import sys

KNOWN = {"$schema", "title", "description", "$defs", "type", "const", "enum", "properties", "required",
         "additionalProperties", "items", "$ref", "anyOf", "not", "if", "then", "pattern", "minimum", "minLength"}
TYPES = {
    "object": lambda v: isinstance(v, dict),
    "array": lambda v: isinstance(v, list),
    "string": lambda v: isinstance(v, str),
    "integer": lambda v: isinstance(v, int) and not isinstance(v, bool),
    "boolean": lambda v: isinstance(v, bool),
    "null": lambda v: v is None,
}


class Problem(Exception):
    pass


def check(root, schema, value, where):
    unknown = set(schema) - KNOWN
    if unknown:
        raise Problem(f"schema at {where} uses unchecked keywords {sorted(unknown)}")
    if "$ref" in schema:
        name = schema["$ref"].removeprefix("#/$defs/")
        check(root, root["$defs"][name], value, where)
    if "type" in schema:
        types = schema["type"] if isinstance(schema["type"], list) else [schema["type"]]
        if not any(TYPES[t](value) for t in types):
            raise Problem(f"{where}: {value!r} is not {types}")
    if "const" in schema and (value != schema["const"] or type(value) is not type(schema["const"])):
        raise Problem(f"{where}: {value!r} is not {schema['const']!r}")
    if "enum" in schema and value not in schema["enum"]:
        raise Problem(f"{where}: {value!r} is not one of {schema['enum']}")
    if "anyOf" in schema:
        for option in schema["anyOf"]:
            try:
                check(root, option, value, where)
                break
            except Problem:
                continue
        else:
            raise Problem(f"{where}: matches none of anyOf")
    if "not" in schema:
        try:
            check(root, schema["not"], value, where)
        except Problem:
            pass
        else:
            raise Problem(f"{where}: matches what 'not' excludes")
    if "if" in schema:
        try:
            check(root, schema["if"], value, where)
            holds = True
        except Problem:
            holds = False
        if holds and "then" in schema:
            check(root, schema["then"], value, where)
    if isinstance(value, str):
        if "pattern" in schema and not re.search(schema["pattern"], value):
            raise Problem(f"{where}: {value!r} does not match {schema['pattern']}")
        if len(value) < schema.get("minLength", 0):
            raise Problem(f"{where}: {value!r} is too short")
    if isinstance(value, int) and not isinstance(value, bool) and value < schema.get("minimum", value):
        raise Problem(f"{where}: {value} is below {schema['minimum']}")
    if isinstance(value, dict):
        for key in schema.get("required", []):
            if key not in value:
                raise Problem(f"{where}: key '{key}' is missing")
        properties = schema.get("properties", {})
        for key, item in value.items():
            if key in properties:
                check(root, properties[key], item, f"{where}.{key}")
            elif schema.get("additionalProperties", True) is False:
                raise Problem(f"{where}: key '{key}' is not in the schema")
    if isinstance(value, list) and "items" in schema:
        for index, item in enumerate(value):
            check(root, schema["items"], item, f"{where}[{index}]")


def main():
    schema = json.load(open(sys.argv[1], encoding="utf-8"))
    document = json.load(open(sys.argv[2], encoding="utf-8"))
    try:
        check(schema, schema, document, "$")
    except Problem as problem:
        print(problem)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
