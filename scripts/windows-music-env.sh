# Sourced by scripts/test-windows.sh once its Wine prefix is made: the music tests' setting.
# Wine plays through ALSA into a null device (a HOME of the run's own with an .asoundrc), and
# the tracks the tests decode are made here with sox and lame: a 22.05 kHz stereo tone and the
# demo's morning track. Needs WINEPREFIX set; sets HOME and the IMAGESAVER_TEST_MP3_* paths.
music_dir="$WINEPREFIX/music-test"
mkdir -p "$music_dir/home"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$music_dir/home/.asoundrc"
export HOME="$music_dir/home"
timeout 120 wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f >/dev/null 2>&1
sox -n -r 22050 -c 2 -b 16 "$music_dir/tone.wav" synth 3 sine 440 vol 0.5
lame --quiet --resample 22.05 -b 64 "$music_dir/tone.wav" "$music_dir/tone22k.mp3"
IMAGESAVER_TEST_MP3_22K=$(winepath -w "$music_dir/tone22k.mp3")
IMAGESAVER_TEST_MP3_DEMO=$(winepath -w "$PWD/demo/morning.mp3")
export IMAGESAVER_TEST_MP3_22K IMAGESAVER_TEST_MP3_DEMO
