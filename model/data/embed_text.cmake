# Writes a C++ source defining `const char* const <SYMBOL>` with the text of file IN, so
# that the tool carries its bundled tables and needs no path to them at run time. The text
# is written as a list of bytes: a string literal that long (the PSRK table is about 80 KB)
# is beyond the length compilers are required to support.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# One line per 32 bytes, so that the source stays readable in an editor.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
get_filename_component(name ${IN} NAME)
file(WRITE ${OUT} "// Generated from ${name}; do not edit.\nnamespace corvane::model {\nnamespace {\nconst unsigned char bytes[] = {\n${bytes}0};\n}  // namespace\nextern const char* const ${SYMBOL};\nconst char* const ${SYMBOL} = reinterpret_cast<const char*>(bytes);\n}  // namespace corvane::model\n")
