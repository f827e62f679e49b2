# Sourced by the build and test scripts: times the phases of a run. Each
# phase prints its wall time when it ends and, when ORVO_PHASE_FILE names a
# file, appends "<phase><TAB><seconds>" to it, so scripts/ci-time can tell
# where a CI run spends its time.
phase_begin() {
  _orvo_phase_name="$1"
  _orvo_phase_started=$SECONDS
}

phase_end() {
  local seconds=$((SECONDS - _orvo_phase_started))
  printf 'phase %s: %dm%02ds\n' "$_orvo_phase_name" $((seconds / 60)) $((seconds % 60))
  if [[ -n "${ORVO_PHASE_FILE:-}" ]]; then
    printf '%s\t%d\n' "$_orvo_phase_name" "$seconds" >>"$ORVO_PHASE_FILE"
  fi
}
