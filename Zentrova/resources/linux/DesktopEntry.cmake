# pellimore_write_desktop_entry(<program> <output file>)
# Writes the launcher entry, which starts the program at that path with the files it is given.
# The installation writes it once the prefix is known (cmake --install --prefix chooses it then).
set(PELLIMORE_DESKTOP_ENTRY_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/com.orbex42.Zentrova.desktop.in")

function(pellimore_write_desktop_entry program output)
    # An Exec argument is quoted, with the characters the quoting reserves escaped, so that a prefix
    # holding a space or a "$" still names one program; a literal "%" is written twice. (Launchers
    # refuse even that inside quotes, and a control character ends the value: the installation
    # refuses a prefix holding either, see cmake/InstallPrefix.cmake.)
    string(REPLACE "\\" "\\\\" quoted "${program}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(REPLACE "`" "\\`" quoted "${quoted}")
    string(REPLACE "$" "\\$" quoted "${quoted}")
    string(REPLACE "%" "%%" quoted "${quoted}")
    # The Exec value is a string value too, whose escapes are read before the quoting.
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    set(ZENTROVA_INSTALLED_PROGRAM "\"${quoted}\"")
    configure_file("${PELLIMORE_DESKTOP_ENTRY_TEMPLATE}" "${output}" @ONLY)
endfunction()
