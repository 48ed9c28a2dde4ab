# pellimore_write_agent_plist(<agent program> <output file>)
# Writes the login item's launchd plist, which starts the agent program at that path. The build
# writes one beside the build's agent, and the installation one beside the installed agent, once
# the prefix is known (cmake --install --prefix chooses it then).
set(PELLIMORE_AGENT_PLIST_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/com.orbex42.Zentrova.agent.plist.in")

function(pellimore_write_agent_plist program output)
    # The path is XML text inside the plist's string.
    string(REPLACE "&" "&amp;" AGENT_PROGRAM_XML "${program}")
    string(REPLACE "<" "&lt;" AGENT_PROGRAM_XML "${AGENT_PROGRAM_XML}")
    string(REPLACE ">" "&gt;" AGENT_PROGRAM_XML "${AGENT_PROGRAM_XML}")
    configure_file("${PELLIMORE_AGENT_PLIST_TEMPLATE}" "${output}" @ONLY)
endfunction()
