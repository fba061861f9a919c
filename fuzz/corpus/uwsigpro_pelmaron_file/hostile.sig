$SIGNAL_FILE
Array Size = 0 * 5
SampleRate
Array Size = 3 *
$DATA
