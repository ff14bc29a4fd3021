# Writes the source that tells the command which drawing module it was built
# with: the module's SHA-256, taken from the module just built.
#   cmake -DMODULE=FILE -DOUT=FILE.cpp -P module_digest.cmake
file(SHA256 "${MODULE}" digest)
set(text "// Made at build time: the drawing module this command was built with.
extern const char kDrawingModuleSha256[];
const char kDrawingModuleSha256[] = \"${digest}\";
")
file(WRITE "${OUT}.new" "${text}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
