# Sourced by the scripts: the Node.js release that install-deps.sh puts under tools/node
# (when the system's is missing or too old) comes first for every node, npm and npx call.
PATH="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tools/node/bin:$PATH"
export PATH
