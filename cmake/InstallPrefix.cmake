# pellimore_check_install_prefix(<prefix> <staging folder>)
# Stops with an error naming the character when the installation prefix, or the staging folder
# (DESTDIR; empty for none), holds a character that the installation cannot carry:
# - a control character (a line break, a tab): the launcher entry's Exec value is one line of
#   text without control characters, so a line break there starts a second Exec line;
# - a backslash: CMake takes it for a folder separator, so the files would go to another folder
#   than the one named (or the installation would stop half-way);
# - a "%": the launcher entry writes it as "%%", which launchers refuse inside the quoted program
#   path, so the entry would not start the program.
# Every other character is written into the entry quoted and escaped (a space, "$", a double
# quote, a backtick), so such a prefix installs. The staging folder is named in no file, so only a
# backslash is refused there. Runs both when the build is configured and, first of all, when it is
# installed (cmake --install --prefix chooses the prefix only then).

# The name of the character with the code `code`, for the error.
function(_pellimore_character_name code result)
    if(code EQUAL 10)
        set(name "a line break (U+000A)")
    elseif(code EQUAL 13)
        set(name "a carriage return (U+000D)")
    elseif(code EQUAL 9)
        set(name "a tab (U+0009)")
    elseif(code EQUAL 92)
        set(name "a backslash (\"\\\")")
    elseif(code EQUAL 37)
        set(name "a percent sign (\"%\")")
    else()
        _pellimore_code_text(${code} text)
        set(name "the control character ${text}")
    endif()
    set(${result} "${name}" PARENT_SCOPE)
endfunction()

function(_pellimore_code_text code result)
    math(EXPR hex "${code}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${hex}" 2 -1 hex)
    string(TOUPPER "${hex}" hex)
    string(LENGTH "${hex}" length)
    if(length LESS 2)
        set(hex "0${hex}")
    endif()
    set(${result} "U+00${hex}" PARENT_SCOPE)
endfunction()

# The code of the first character in `text` that is one of those with the `codes`; -1 for none.
# (Codes rather than characters: a list of characters cannot hold a backslash before its ";".)
function(_pellimore_first_of text codes result)
    set(first -1)
    set(at -1)
    foreach(code IN LISTS codes)
        string(ASCII ${code} character)
        string(FIND "${text}" "${character}" position)
        if(position GREATER_EQUAL 0 AND (at LESS 0 OR position LESS at))
            set(at ${position})
            set(first ${code})
        endif()
    endforeach()
    set(${result} ${first} PARENT_SCOPE)
endfunction()

# `text` with each control character shown as its code, so that the error stays on its lines.
function(_pellimore_visible text controls result)
    foreach(code IN LISTS controls)
        string(ASCII ${code} character)
        _pellimore_code_text(${code} shown)
        string(REPLACE "${character}" "<${shown}>" text "${text}")
    endforeach()
    set(${result} "${text}" PARENT_SCOPE)
endfunction()

# Stops with an error when `text` holds a character of the `codes`: `opening`, `text` (its
# control characters shown as codes) and the character named, then `closing`.
function(_pellimore_refuse text codes controls opening closing)
    _pellimore_first_of("${text}" "${codes}" found)
    if(found GREATER_EQUAL 0)
        _pellimore_character_name(${found} name)
        _pellimore_visible("${text}" "${controls}" shown)
        message(FATAL_ERROR "${opening} \"${shown}\" holds ${name}${closing}")
    endif()
endfunction()

function(pellimore_check_install_prefix prefix destdir)
    set(controls 127)
    foreach(code RANGE 1 31)
        list(APPEND controls ${code})
    endforeach()
    set(rule "A prefix may not hold a control character (such as a line break or a tab), a backslash or a \"%\".")
    _pellimore_refuse("${prefix}" "${controls};92;37" "${controls}" "The installation prefix"
                      ". ${rule} Choose another prefix; nothing was installed.")
    _pellimore_refuse("${destdir}" 92 "${controls}" "The staging folder (DESTDIR)"
                      ", which CMake takes for a folder separator. Choose another folder; nothing was installed.")
endfunction()
