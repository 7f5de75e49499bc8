<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>Check</name>
    <message>
        <source>OK: it loads as it is, nothing to fix</source>
        <translation>OK: このままで読み込めます。修正するものはありません</translation>
    </message>
    <message>
        <source>%1: no repair is offered: nothing written</source>
        <translation>%1: 修正案がないため、何も書き込みませんでした</translation>
    </message>
    <message>
        <source>%1: the suggestion leaves a value for you to write or choose: nothing written</source>
        <translation>%1: 修正案には、あなたが書き入れるか選ぶ値が残っているため、何も書き込みませんでした</translation>
    </message>
    <message>
        <source>%1: the file was not read whole: nothing written</source>
        <translation>%1: ファイルを最後まで読めなかったため、何も書き込みませんでした</translation>
    </message>
    <message>
        <source>%1: the repair does not make it load: nothing written</source>
        <translation>%1: 修正しても読み込めないため、何も書き込みませんでした</translation>
    </message>
    <message>
        <source>repaired in place; the old file is kept as %1~</source>
        <translation>その場で修正しました。元のファイルは %1~ として残してあります</translation>
    </message>
    <message>
        <source>repaired, written to %1</source>
        <translation>修正して %1 に書き込みました</translation>
    </message>
    <message>
        <source>%1 tick</source>
        <translation>%1 ティック</translation>
    </message>
    <message>
        <source>%1 ticks</source>
        <translation>%1 ティック</translation>
    </message>
    <message>
        <source>shift by %1 for %2</source>
        <translation>%1 ずつ移動、%2</translation>
    </message>
    <message>
        <source>orbit %1 degree per tick about a centre %2 away, for %3</source>
        <translation>%2 離れた点を中心に 1 ティック %1 度ずつ回転、%3</translation>
    </message>
    <message>
        <source>orbit %1 degrees per tick about a centre %2 away, for %3</source>
        <translation>%2 離れた点を中心に 1 ティック %1 度ずつ回転、%3</translation>
    </message>
    <message>
        <source>place at %1 for %2</source>
        <translation>%1 に配置、%2</translation>
    </message>
    <message>
        <source>kind %1 (no motion) for %2</source>
        <translation>種類 %1（動かない）、%2</translation>
    </message>
    <message>
        <source>title: %1</source>
        <translation>タイトル: %1</translation>
    </message>
    <message>
        <source>ammunition: %1</source>
        <translation>弾数: %1</translation>
    </message>
    <message>
        <source>bullet slots: %1</source>
        <translation>同時弾数: %1</translation>
    </message>
    <message>
        <source>fire interval: %1</source>
        <translation>連射間隔: %1</translation>
    </message>
    <message>
        <source>bullet speed: %1</source>
        <translation>弾の速さ: %1</translation>
    </message>
    <message>
        <source>objects: %1</source>
        <translation>オブジェクト数: %1</translation>
    </message>
    <message>
        <source>%1 hit point</source>
        <translation>耐久力 %1</translation>
    </message>
    <message>
        <source>%1 hit points</source>
        <translation>耐久力 %1</translation>
    </message>
    <message>
        <source>no steps (stands still)</source>
        <translation>動きなし（止まったまま）</translation>
    </message>
    <message>
        <source>%1 step</source>
        <translation>動き %1 個</translation>
    </message>
    <message>
        <source>%1 steps</source>
        <translation>動き %1 個</translation>
    </message>
    <message>
        <source>object %1: sprite type %2 (%3), %4, start %5, %6</source>
        <translation>オブジェクト %1: スプライト %2（%3）、%4、最初の位置 %5、%6</translation>
    </message>
    <message>
        <source>step %1: %2</source>
        <translation>動き %1: %2</translation>
    </message>
    <message>
        <source>shots needed: %1</source>
        <translation>最低必要発射数: %1</translation>
    </message>
    <message>
        <source>rating: %1</source>
        <translation>評価: %1</translation>
    </message>
    <message>
        <source>hit rate below %1: %2</source>
        <translation>命中率 %1 未満: %2</translation>
    </message>
    <message>
        <source>suggestion: %1</source>
        <translation>修正案: %1</translation>
    </message>
    <message>
        <source>ammunition %1 never runs out (only a whole number of 0 or more counts down to 0): the stage cannot be lost</source>
        <translation>弾数 %1 はなくなりません（0 以上の整数だけが 0 まで減ります）: ゲームオーバーになりません</translation>
    </message>
    <message>
        <source>ammunition %1 is below the %2 shots needed: the stage cannot be cleared (unless one bullet hits two objects at once)</source>
        <translation>弾数 %1 が最低必要発射数 %2 より少ない: クリアできません（1 発で 2 つ同時に当たらない限り）</translation>
    </message>
    <message>
        <source>ammunition %1 is below the %2 shots needed: only bullets that hit two objects at once can clear the stage</source>
        <translation>弾数 %1 が最低必要発射数 %2 より少ない: 1 発で 2 つ同時に当てる弾がなければクリアできません</translation>
    </message>
    <message>
        <source>ammunition %1 is below the %2 shots needed: the stage cannot be cleared</source>
        <translation>弾数 %1 が最低必要発射数 %2 より少ない: クリアできません</translation>
    </message>
    <message>
        <source>bullet slots %1: no bullet can ever be fired</source>
        <translation>同時弾数 %1: 弾を 1 発も撃てません</translation>
    </message>
    <message>
        <source>bullet speed 0: bullets stay at the turret and never leave play</source>
        <translation>弾の速さ 0: 弾は砲台にとどまり、戦場から出ません</translation>
    </message>
    <message>
        <source>bullet speed %1 is below 0: bullets fly away from the barrel, the opposite way</source>
        <translation>弾の速さ %1 が 0 より小さい: 弾は砲身と逆向きに飛びます</translation>
    </message>
    <message>
        <source>threshold %1 (%2) does not fall below threshold %3 (%4): message %3 is never shown</source>
        <translation>しきい値 %1（%2）がしきい値 %3（%4）より小さくない: 評価メッセージ %3 は出ることがありません</translation>
    </message>
    <message>
        <source>no objects: the stage is cleared on its first tick</source>
        <translation>オブジェクトがない: 最初のティックでクリアになります</translation>
    </message>
    <message>
        <source>hit points %1: object %2 falls to its first hit but adds %1 to the shots needed</source>
        <translation>耐久力 %1: オブジェクト %2 は 1 発で落ちますが、最低必要発射数には %1 と数えられます</translation>
    </message>
    <message>
        <source>kind %1 is no motion (1 Shift, 2 Orbit, 3 Place): object %2 stands still on step %3</source>
        <translation>動きの種類 %1 は動きではありません（1 移動、2 回転、3 配置）: オブジェクト %2 は動き %3 の間止まっています</translation>
    </message>
    <message>
        <source>object %1 starts wholly outside the playfield, at %2</source>
        <translation>オブジェクト %1 は戦場の完全に外の %2 から始まります</translation>
    </message>
    <message>
        <source>object %1 moves wholly outside the playfield on step %2 (tick %3, at %4)</source>
        <translation>オブジェクト %1 は動き %2 で戦場の完全に外へ出ます（%3 ティック目、%4）</translation>
    </message>
    <message>
        <source>object %1 never comes within reach of a bullet (hit radius %2) on its pass of %3</source>
        <translation>オブジェクト %1 には弾が届きません（当たり判定の半径 %2、1 周 %3 の間）</translation>
    </message>
    <message>
        <source>object %1 never comes within reach of a bullet (hit radius %2) in its first %3</source>
        <translation>オブジェクト %1 には弾が届きません（当たり判定の半径 %2、最初の %3 の間）</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>warning: %1</source>
        <translation>警告: %1</translation>
    </message>
    <message>
        <source>keeps moving by (%1, %2) every tick</source>
        <translation>毎ティック (%1, %2) ずつ移動し続けます</translation>
    </message>
    <message>
        <source>keeps turning %1 degree per tick</source>
        <translation>毎ティック %1 度ずつ回転し続けます</translation>
    </message>
    <message>
        <source>keeps turning %1 degrees per tick</source>
        <translation>毎ティック %1 度ずつ回転し続けます</translation>
    </message>
    <message>
        <source>stays at (%1, %2)</source>
        <translation>ずっと (%1, %2) にとどまります</translation>
    </message>
    <message>
        <source>stands still</source>
        <translation>ずっと止まったままです</translation>
    </message>
    <message>
        <source>duration %1: step %2 of object %3 never ends: once there, object %4 %5 for good</source>
        <translation>時間 %1: オブジェクト %3 の動き %2 が終わりません: そこに来ると、オブジェクト %4 は%5</translation>
    </message>
</context>
<context>
    <name>Failure</name>
    <message>
        <source>field: %1</source>
        <translation>項目: %1</translation>
    </message>
    <message>
        <source>expected: %1</source>
        <translation>必要なもの: %1</translation>
    </message>
    <message>
        <source>found: %1</source>
        <translation>実際: %1</translation>
    </message>
    <message>
        <source>hint: %1</source>
        <translation>ヒント: %1</translation>
    </message>
</context>
<context>
    <name>FixHelp</name>
    <message>
        <source>tovarin-stage check --fix -o FIXED FILE
tovarin-stage check --fix --in-place FILE
  For a FILE that does not load, makes the one repair check suggests and writes the
  result to FIXED (or, with --in-place, over FILE, keeping the old file as FILE~), in
  the file&apos;s own encoding and line ends: only the bytes the suggestion names change.
  A suggestion is given only when one repair is clearly the likely meaning: when two
  repairs would give different stages, none is. FIXED is never FILE itself (that takes
  --in-place), and is written as preview writes its picture: whole or not at all.
  Exit status 0 when a repair was written and the result loads; 1 when none was offered,
  when the suggestion leaves a value for you to write or choose (a value missing, one too
  many in a step), when FILE loads as it is, or when writing failed.
</source>
        <translation>tovarin-stage check --fix -o 修正後ファイル ファイル
tovarin-stage check --fix --in-place ファイル
  読み込めないファイルに、check が示す修正案をひとつだけ当て、その結果を修正後
  ファイルに書き込みます（--in-place では元のファイルに上書きし、元のファイル
  は ファイル~ として残します）。文字コードと改行はファイルのままで、変わるの
  は修正案が示すバイトだけです。
  修正案は、ひとつの修正がはっきりと意図どおりと言えるときにだけ示します。違う
  ステージになる修正が二つあれば、どちらも示しません。修正後ファイルがファイル
  そのものになることはなく（それには --in-place を使います）、preview の画像と
  同じく、全部書くか何も書かないかのどちらかです。
  終了コード: 修正を書き込み、その結果が読み込めれば 0。修正案がないとき、修正
  案にあなたが書き入れるか選ぶ値が残るとき（抜けている値、動きの値が 1 つ多い
  とき）、ファイルがそのままで読み込めるとき、書き込みに失敗したときは 1。
</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>tovarin-stage - check, preview and play a Tovarin stage file without the game window.

Everything goes through the game&apos;s own stage loader, game core and playfield surface,
so what the tool says is what the game does.

Options are written --name VALUE or --name=VALUE alike, on the command line and in
plan files; -- ends them.

tovarin-stage check [--watch] FILE...
  Loads each file as the game does. A file that loads gives &quot;FILE: OK&quot; and a summary
  (title, ammunition, bullet slots, fire interval, bullet speed, each object with its
  sprite, hit points, start and steps, and the shots needed). A file that does not gives
  &quot;FILE:LINE:COL: &quot; and the message the game shows, then the field, what was expected
  and what was found. Then one line &quot;FILE:LINE:COL: warning: ...&quot; for each thing that
  loads but will not play as meant:
    - less ammunition than the shots needed (the stage cannot be cleared), or ammunition
      that never runs out (below 0 or not whole: the stage cannot be lost);
    - no bullet slot, or a fraction of one (2.5 plays as 2); a fire interval
      below 0 (plays as 0); a bullet speed of 0 or below;
    - a file read as Shift-JIS with a line, or part of one, that looks like
      another encoding, or with a UTF-8 byte-order mark in front (skipped);
    - thresholds 2 to 5 that do not fall (a message that is never shown);
    - no objects; hit points below 1;
    - a step kind outside 1 to 3 (the object stands still); a duration of 0 or below
      (the step never ends: a Shift keeps moving, a Place stays put, an Orbit keeps
      turning);
    - an object that starts or moves wholly outside the playfield;
    - an object that never comes within reach of the turret&apos;s bullets.
  Reach: the stage runs unseen through the game core for one pass of each object&apos;s
  motion program (until it is back at its first step, at most 10000 ticks). The core
  also fires one bullet in each turret direction (90 + 5k degrees) and flies it until
  it leaves play beyond -10 or 410. An object is within reach when, at some tick of its
  pass, it stands nearer than its hit radius (as the core counts hits) to some place
  such a bullet passes, whenever that bullet would have to be fired. The radius gets a
  rounding allowance under 0.07: a direction whole turns on flies a path rotated by
  rounding, and may reach an object the base direction just misses.
  With --watch (one FILE), the report is made again each time the file is saved,
  whichever way the editor saves it (writing in place, writing a new file and
  renaming it over, deleting and recreating), on a cleared screen when standard
  output is a terminal, until Ctrl+C (exit status 0).

tovarin-stage preview FILE -o OUT.png [--ticks N] [--scale K] [--watch]
  Writes the playfield as the game paints it at the start of the stage, each object&apos;s
  sprite at its start position, with the path of each object over N ticks (default:
  one pass of its motion program, at most 10000 ticks) traced in its own colour: a ring
  and the object&apos;s number at the start, arrowheads along the way, dashes for jumps.
  The picture is enlarged K times by whole pixels (default 2, at most 16).
  With -o - (or any name of standard output, such as /dev/stdout) the picture goes to
  standard output, written where it stands as a shell redirect writes. No picture is
  ever written over a file the command reads, over a file you may not write or over
  anything but a regular file, nor left half written (not even when the program is
  ended meanwhile). With --watch the picture is written again each time the stage
  file is saved, as check --watch follows it, until Ctrl+C.

tovarin-stage simulate FILE [--ticks N] [--hold KEY:FROM-TO]... [--plan PLAN]
                        [--frame OUT.png] [--trace[=N]]
  Plays the stage from a fresh start for exactly N ticks (default 600), with KEY (left,
  right or space) pressed before tick FROM and released after tick TO. Message boxes and
  the results dialog are answered with OK at once; no tick passes while one is open.
  Keys do not repeat: a flag the game clears at the end of a stage stays clear until
  the key is pressed again. One line per event, in the order they happen:
    tick N: shot slot S
    tick N: hit object J (H left)
    tick N: destroyed object J
    tick N: message &quot;TEXT&quot;
    tick N: results &quot;NEEDED&quot; &quot;FIRED&quot; &quot;HIT RATE&quot; &quot;RATING&quot;
    tick N: trace object J X Y H ... bullet S X Y ...
    end: tick N running|cleared|lost
  Texts are in double quotes, with \ &quot; and line ends escaped. These lines are a
  format for scripts: they stay exactly as shown in every locale. --frame writes the
  playfield as it stands after the last tick. --plan reads further holds from the file
  PLAN, a regular file of at most 1 MB: one &quot;--hold KEY:FROM-TO&quot; per line (or just
  KEY:FROM-TO), and &quot;--ticks N&quot;, the ticks the plan needs (simulate then plays at
  least N ticks, whatever --ticks says); blank lines and lines starting with # are
  skipped.
  --trace adds a trace line after each tick (--trace=N: after every N-th tick), after
  that tick&apos;s events: &quot;object J X Y H&quot; for each object still in play, in number
  order, with its place and hit points, then &quot;bullet S X Y&quot; for each bullet in flight,
  in slot order, with its place. Numbers are written in the shortest form that reads
  back exactly, with a point before any decimals (62, 80.5, -3.25); a line with no
  object and no bullet is just &quot;tick N: trace&quot;.

tovarin-stage solve FILE [--ticks N] [--time SECONDS] [--plan-out PLAN]
  Searches for the fewest shots that clear the stage from a fresh start within N ticks
  (default 3600, at most 100000), using both cores for at most SECONDS (default 60),
  its tables included, and at most 512 MB for its tables and the memory that builds
  and searches them (under 600 MB in all); when either runs out it says so and shows
  the best found. The objects&apos; motion
  and each bullet&apos;s path come from the game core; every plan that clears is played
  through the core before it counts. It prints the plan as --hold lines that simulate
  plays back, with the ticks the plan needs (and writes them to PLAN when asked), the
  results as the results dialog shows them, in simulate&apos;s form
  results &quot;NEEDED&quot; &quot;FIRED&quot; &quot;HIT RATE&quot; &quot;RATING&quot;,
  and whether the number of shots is proven to be the fewest possible and how, or only
  the best found when the search stopped. With no clear found it prints the plan that
  destroys the most objects and why the search stopped. The answer is the same on every
  machine whenever the search ends within its time. check runs a short search of fixed
  size and notes the best hit rate it found, with a warning when it found no clear.

Output is UTF-8, in Japanese when LC_ALL, LC_MESSAGES or LANG (the first that is set)
starts with &quot;ja&quot;, in English otherwise; the plan lines, like simulate&apos;s event lines,
never change with the locale. The tool never needs a display. Exit status: 0 when
every file loads, 1 when one does not (or a file cannot be read or written), 2 for
wrong usage. solve: 0 when a clear was found, 1 when none was.
</source>
        <translation>tovarin-stage - Tovarin のステージファイルを、ゲームのウィンドウを開かずに
調べ、絵にし、遊ばせるツールです。

ゲーム本体と同じステージ読み込み、ゲームの中心部、戦場の描画を使うので、
ツールの答えはゲームで起きることと同じです。

オプションは --名前 値 とも --名前=値 とも書けます。コマンドラインでも
撃ち方ファイルでも同じです。-- の後はオプションとして読みません。

tovarin-stage check [--watch] ファイル...
  各ファイルをゲームと同じように読み込みます。読み込めたファイルは
  「ファイル: OK」と中身のまとめ（タイトル、弾数、同時弾数、連射間隔、
  弾の速さ、各オブジェクトのスプライト・耐久力・最初の位置・動き、
  最低必要発射数）を出します。読み込めないファイルは「ファイル:行:桁: 」に
  続けてゲームが出すメッセージを出し、その下に項目、必要なもの、実際に
  書かれていたものを出します。続いて、読み込めても思ったとおりに遊べない
  ところごとに「ファイル:行:桁: 警告: ...」の行を 1 行ずつ出します:
    - 弾数が最低必要発射数より少ない（クリアできない）、または弾数が
      なくならない（0 より小さいか整数でない: ゲームオーバーにならない）;
    - 同時弾数が 0 以下、または小数（2.5 は 2 と同じ）; 連射間隔がマイナス
      （0 と同じ）; 弾の速さが 0 以下;
    - Shift-JIS として読んだファイルに、別の文字コードに見える行（や行の
      一部）がある、または先頭に UTF-8 の BOM がある（BOM は読み飛ばす）;
    - しきい値 2〜5 が下がっていない（出ることのない評価メッセージがある）;
    - オブジェクトがない; 耐久力が 1 より小さい;
    - 動きの種類が 1〜3 でない（オブジェクトは止まっている）; 時間が 0 以下
      （その動きが終わらない: 移動なら動き続け、配置ならその場にとどまり、
      回転なら回り続ける）;
    - オブジェクトが戦場の完全に外から始まる、または完全に外へ出る;
    - オブジェクトに砲台の弾が届かない。
  届くかどうか: ステージをゲームの中心部で見えないまま動かし、各オブジェクトの
  動きを 1 周ぶん（最初の動きに戻るまで、最大 10000 ティック）追います。また
  砲台の向き（90 + 5k 度）ごとに弾を 1 発ずつ撃ち、-10 より小さいか 410 より
  大きい位置に出るまで飛ばします。1 周のどこかのティックで、オブジェクトが
  そうした弾の通る点に当たり判定の半径（ゲームが命中を数える距離）より
  近づけば、撃つタイミングを問わず「届く」とします。半径には丸めのぶん
  （0.07 未満）を足します: 何回転かした同じ向きの弾は、丸めで少し回った道を
  飛ぶので、元の向きの弾がわずかに外れるオブジェクトにも届くことがあります。
  --watch（ファイルは 1 つ）をつけると、ファイルが保存されるたびに報告を
  出し直します。エディターの保存のしかた（その場で書き直す、新しいファイルに
  書いて名前を変えて置き換える、消してから作り直す）を問いません。標準出力が
  端末なら画面を消してから出します。Ctrl+C で終わります（終了コード 0）。

tovarin-stage preview ファイル -o 出力.png [--ticks N] [--scale K] [--watch]
  ステージが始まったときにゲームが描く戦場を、各オブジェクトを最初の位置に
  置いて PNG に書き出し、N ティックぶん（書かなければ動き 1 周ぶん、最大
  10000 ティック）の各オブジェクトの通り道をオブジェクトごとの色で描きます:
  最初の位置に輪とオブジェクトの番号、道に矢印、飛ぶところは点線です。
  絵は K 倍に拡大します（整数倍、書かなければ 2、最大 16）。
  -o -（または /dev/stdout など標準出力の別名）なら、絵を標準出力の今の
  位置に、シェルのリダイレクトと同じように書きます。コマンドが読むファイル、
  書き込みを許されていないファイル、普通のファイルでないものに絵を書くことは
  なく、書きかけのまま残すこともありません（途中でプログラムを終わらせても
  同じです）。--watch をつけると、check --watch と同じようにステージファイルが
  保存されるたびに絵を書き直し、Ctrl+C で終わります。

tovarin-stage simulate ファイル [--ticks N] [--hold キー:開始-終了]...
                        [--plan 撃ち方ファイル] [--frame 出力.png] [--trace[=N]]
  ステージを始めから、ちょうど N ティック（書かなければ 600）遊ばせます。
  キー（left、right、space）は「開始」のティックの前に押し、「終了」の
  ティックの後に離します。メッセージと結果のダイアログはすぐに OK で閉じ、
  開いている間にティックは進みません。キーは自動では繰り返さないので、
  ステージの終わりにゲームが下ろしたフラグは、キーをもう一度押すまで
  下りたままです。起きたことを起きた順に 1 行ずつ出します:
    tick N: shot slot S
    tick N: hit object J (H left)
    tick N: destroyed object J
    tick N: message &quot;TEXT&quot;
    tick N: results &quot;NEEDED&quot; &quot;FIRED&quot; &quot;HIT RATE&quot; &quot;RATING&quot;
    tick N: trace object J X Y H ... bullet S X Y ...
    end: tick N running|cleared|lost
  文字は二重引用符で囲み、\ と &quot; と改行はエスケープします。これらの行は
  スクリプトが読むための形式なので、どのロケールでもここに示したとおりの
  英語のままです。--frame は最後のティックの後の戦場を書き出します。
  --plan は撃ち方ファイル（1 MB までの普通のファイル）から --hold をさらに
  読みます: 1 行に「--hold キー:開始-終了」（または「キー:開始-終了」だけ）を
  1 つ。「--ticks N」の行はその撃ち方に要るティック数で、--ticks の値に
  かかわらず少なくとも N ティック遊ばせます。空の行と # で始まる行は読み
  飛ばします。
  --trace をつけると、ティックごと（--trace=N なら N ティックごと）に、その
  ティックの出来事の後に trace の行を出します: まだ残っているオブジェクト
  ごとに番号順に「object J X Y H」（位置と耐久力）、続いて飛んでいる弾ごとに
  スロット順に「bullet S X Y」（位置）。数は、読み戻すと同じ値になるいちばん
  短い形で、小数点は「.」で書きます（62、80.5、-3.25）。オブジェクトも弾も
  ないときは「tick N: trace」だけです。

tovarin-stage solve ファイル [--ticks N] [--time 秒] [--plan-out 撃ち方ファイル]
  ステージを始めから N ティック以内（書かなければ 3600、最大 100000）に
  クリアする撃ち方のうち、発射数がいちばん少ないものを、CPU のコアを 2 つ
  使って最大「秒」（書かなければ 60。表を作る時間も含みます）探します。
  表とそれを作り探す作業に使うメモリは最大 512 MB（全体で 600 MB 未満）
  で、時間かメモリが尽きたときはそう言って、それまでのいちばん良いものを
  出します。
  オブジェクトの動きと弾の通り道はゲームの中心部で求め、クリアする撃ち方は
  必ずゲームの中心部で遊ばせて確かめます。見つけた撃ち方を、その撃ち方に
  要るティック数とともに、simulate にそのまま渡せる --hold の行で出し（頼まれ
  れば撃ち方ファイルにも書き）、結果のダイアログと同じ結果を simulate と同じ形
  results &quot;NEEDED&quot; &quot;FIRED&quot; &quot;HIT RATE&quot; &quot;RATING&quot; で出します。続いて、その
  発射数がいちばん少ないと証明できたか（できたときはその理由）、それとも
  探すのをやめたときまでに見つかったいちばん良いものかを出します。クリアが
  見つからないときは、いちばん多くのオブジェクトを落とした撃ち方と、探すのを
  やめた理由を出します。時間内に探し終われば、どのパソコンでも同じ答えに
  なります。check も決まった量だけ短く探して、見つかったいちばん良い命中率を
  出し、クリアが見つからなかったときは警告します。

出力は UTF-8 で、LC_ALL、LC_MESSAGES、LANG のうち最初に設定されているものが
&quot;ja&quot; で始まるときは日本語、それ以外は英語です。撃ち方の行は、simulate の行と
同じく、どのロケールでも変わりません。ディスプレイは要りません。
終了コード: すべてのファイルが読み込めたら 0、読み込めないファイルがある
（またはファイルを読み書きできない）と 1、使い方が違うと 2 です。solve は、
クリアが見つかったら 0、見つからなければ 1 です。
</translation>
    </message>
</context>
<context>
    <name>Lsp</name>
    <message>
        <source>Ends the steps of object %1: they repeat from step 1.</source>
        <translation>オブジェクト %1 の動きの終わり: 動き 1 からくり返します。</translation>
    </message>
    <message>
        <source>Values: %1</source>
        <translation>値: %1</translation>
    </message>
    <message>
        <source>Step %1: %2</source>
        <translation>動き %1: %2</translation>
    </message>
    <message>
        <source>object %1, end of its steps</source>
        <translation>オブジェクト %1、動きの終わり</translation>
    </message>
    <message>
        <source>object %1, step %2</source>
        <translation>オブジェクト %1、動き %2</translation>
    </message>
    <message>
        <source>object %1</source>
        <translation>オブジェクト %1</translation>
    </message>
    <message>
        <source>head</source>
        <translation>先頭</translation>
    </message>
    <message>
        <source>step %1</source>
        <translation>動き %1</translation>
    </message>
    <message>
        <source>1 step</source>
        <translation>動き 1 個</translation>
    </message>
    <message>
        <source>%1 steps</source>
        <translation>動き %1 個</translation>
    </message>
    <message>
        <source>rating table</source>
        <translation>評価の表</translation>
    </message>
    <message>
        <source>end of the steps</source>
        <translation>動きの終わり</translation>
    </message>
    <message>
        <source>The stage&apos;s name, shown in the window caption.</source>
        <translation>ステージの名前。ウィンドウのタイトルに出ます。</translation>
    </message>
    <message>
        <source>The shots the player may fire.</source>
        <translation>撃てる弾の数。</translation>
    </message>
    <message>
        <source>How many bullets may be in flight at once.</source>
        <translation>同時に飛んでいられる弾の数。</translation>
    </message>
    <message>
        <source>The ticks from one shot to the next.</source>
        <translation>一発撃ってから次を撃てるまでのティック数。</translation>
    </message>
    <message>
        <source>The pixels a bullet moves per tick.</source>
        <translation>弾が 1 ティックに進むピクセル数。</translation>
    </message>
    <message>
        <source>How many object records follow.</source>
        <translation>続くオブジェクトの数。</translation>
    </message>
    <message>
        <source>Which sprite the object shows: 1 large star, 2 smiley, 3 snow crystal, 4 warning disc, 5 sun badge, 6 small star.</source>
        <translation>オブジェクトの絵: 1 大きな星、2 笑顔、3 雪の結晶、4 警告マーク、5 太陽のバッジ、6 小さな星。</translation>
    </message>
    <message>
        <source>The hits that destroy the object.</source>
        <translation>オブジェクトを倒すのに要る命中の数。</translation>
    </message>
    <message>
        <source>Where the object starts, in pixels from the playfield&apos;s left edge.</source>
        <translation>オブジェクトの最初の位置。画面の左端からのピクセル数。</translation>
    </message>
    <message>
        <source>Where the object starts, in pixels down from the playfield&apos;s top edge.</source>
        <translation>オブジェクトの最初の位置。画面の上端から下へのピクセル数。</translation>
    </message>
    <message>
        <source>The step&apos;s motion: 1 Shift, 2 Orbit, 3 Place; 4 ends the object&apos;s steps, which then repeat.</source>
        <translation>動きの種類: 1 移動、2 回転、3 配置。4 で動きの並びを終え、並びはくり返されます。</translation>
    </message>
    <message>
        <source>The x offset from where the step starts to the centre of the orbit.</source>
        <translation>この動きの始まりの位置から回転の中心までの x 方向の距離。</translation>
    </message>
    <message>
        <source>The x the object is put at on every tick of the step.</source>
        <translation>この動きの間、毎ティック置かれる位置の x。</translation>
    </message>
    <message>
        <source>The pixels added to x on every tick of the step.</source>
        <translation>この動きの間、毎ティック x に足すピクセル数。</translation>
    </message>
    <message>
        <source>Unused: a step of this kind does not move the object.</source>
        <translation>使われません: この種類の動きはオブジェクトを動かしません。</translation>
    </message>
    <message>
        <source>The y offset from where the step starts to the centre of the orbit.</source>
        <translation>この動きの始まりの位置から回転の中心までの y 方向の距離。</translation>
    </message>
    <message>
        <source>The y the object is put at on every tick of the step.</source>
        <translation>この動きの間、毎ティック置かれる位置の y。</translation>
    </message>
    <message>
        <source>The pixels added to y (downwards) on every tick of the step.</source>
        <translation>この動きの間、毎ティック y に足すピクセル数（下向き）。</translation>
    </message>
    <message>
        <source>The degrees the object turns about the centre per tick, counter-clockwise.</source>
        <translation>中心のまわりを 1 ティックに回る角度（反時計回り）。</translation>
    </message>
    <message>
        <source>Unused by this kind of step (only an orbit turns).</source>
        <translation>この種類の動きでは使われません（回転だけが使います）。</translation>
    </message>
    <message>
        <source>The ticks the step lasts.</source>
        <translation>この動きが続くティック数。</translation>
    </message>
    <message>
        <source>The rating shown when no threshold applies.</source>
        <translation>どのしきい値にも当たらないときの評価メッセージ。</translation>
    </message>
    <message>
        <source>The rating shown when the hit rate is below threshold %1.</source>
        <translation>命中率がしきい値 %1 未満のときの評価メッセージ。</translation>
    </message>
    <message>
        <source>The hit rate in percent below which message %1 is shown.</source>
        <translation>命中率（％）がこれ未満のとき評価メッセージ %1 を出します。</translation>
    </message>
    <message>
        <source>any text; in double quotes when it holds a comma</source>
        <translation>どんな文字でも。コンマを含むときはダブルクォートで囲みます</translation>
    </message>
    <message>
        <source>a whole number, 0 or more</source>
        <translation>0 以上の整数</translation>
    </message>
    <message>
        <source>a whole number from 1 to 100</source>
        <translation>1〜100 の整数</translation>
    </message>
    <message>
        <source>a whole number from %1 to %2; 1 or more to play</source>
        <translation>%1〜%2 の整数。遊べるのは 1 以上</translation>
    </message>
    <message>
        <source>a whole number from 0 to 10</source>
        <translation>0〜10 の整数</translation>
    </message>
    <message>
        <source>a whole number from 1 to 6</source>
        <translation>1〜6 の整数</translation>
    </message>
    <message>
        <source>a whole number from 1 to %1</source>
        <translation>1〜%1 の整数</translation>
    </message>
    <message>
        <source>a number; the playfield spans 0 to 400</source>
        <translation>数。画面は 0〜400</translation>
    </message>
    <message>
        <source>1, 2 or 3 for a step, 4 to end the steps; at most 100 steps</source>
        <translation>動きは 1、2、3、終わりは 4。動きは 100 個まで</translation>
    </message>
    <message>
        <source>a whole number from %1 to %2</source>
        <translation>%1〜%2 の整数</translation>
    </message>
    <message>
        <source>a number, below the threshold before it</source>
        <translation>数。前のしきい値より小さく</translation>
    </message>
</context>
<context>
    <name>LspHelp</name>
    <message>
        <source>tovarin-stage lsp
  A language server for editors, on standard input and output (the Language
  Server Protocol): check&apos;s messages and warnings as diagnostics while you type,
  its suggestion as a quick fix (the very edit check --fix makes), the name and
  range of every value, and the outline of the stage. It never writes a file.
  The help&apos;s section on writing stages in your editor gives the lines each
  editor needs.
</source>
        <translation>tovarin-stage lsp
  エディター向けの言語サーバーです。標準入出力で Language Server Protocol
  を話します。check のメッセージと警告を入力中に診断として示し、その提案を
  クイック修正として（check --fix と同じ書き換えで）出し、値ごとの名前と
  範囲、ステージの構成を示します。ファイルを書くことはありません。各エディ
  ターに要る設定は、ヘルプの「エディターで書く（色分けと言語サーバー）」の
  節にあります。
</translation>
    </message>
</context>
<context>
    <name>Output</name>
    <message>
        <source>cannot write the stage to standard output: %1</source>
        <translation>ステージを標準出力に書き込めません: %1</translation>
    </message>
    <message>
        <source>will not write %1: it is the stage file %2 (to mend it where it is, add --in-place)</source>
        <translation>%1 には書き込みません: ステージファイル %2 そのものです（その場で修正するには --in-place を付けます）</translation>
    </message>
    <message>
        <source>will not write %1 in place: it is standard output</source>
        <translation>%1 はその場では書き込みません: 標準出力です</translation>
    </message>
    <message>
        <source>cannot keep %1: %2</source>
        <translation>%1 を残せません: %2</translation>
    </message>
    <message>
        <source>it is a folder, not a regular file</source>
        <translation>フォルダーで、普通のファイルではありません</translation>
    </message>
    <message>
        <source>it is a FIFO, not a regular file</source>
        <translation>FIFO で、普通のファイルではありません</translation>
    </message>
    <message>
        <source>it is a character device, not a regular file</source>
        <translation>キャラクターデバイスで、普通のファイルではありません</translation>
    </message>
    <message>
        <source>it is a block device, not a regular file</source>
        <translation>ブロックデバイスで、普通のファイルではありません</translation>
    </message>
    <message>
        <source>it is a socket, not a regular file</source>
        <translation>ソケットで、普通のファイルではありません</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>普通のファイルではありません</translation>
    </message>
    <message>
        <source>cannot write the picture to standard output: %1</source>
        <translation>絵を標準出力に書き込めません: %1</translation>
    </message>
    <message>
        <source>cannot write %1: cannot make a temporary file in %2: %3</source>
        <translation>%1 に書き込めません: %2 に一時ファイルを作れません: %3</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>will not write a picture to a terminal: redirect standard output</source>
        <translation>絵は端末には書き出しません: 標準出力をファイルなどにリダイレクトしてください</translation>
    </message>
    <message>
        <source>no output file named</source>
        <translation>出力ファイルの名前がありません</translation>
    </message>
    <message>
        <source>cannot write %1: it is a symbolic link that leads nowhere (%2)</source>
        <translation>%1 に書き込めません: 行き先のないシンボリックリンクです（%2）</translation>
    </message>
    <message>
        <source>cannot write %1: there is no folder %2</source>
        <translation>%1 に書き込めません: フォルダー %2 がありません</translation>
    </message>
    <message>
        <source>will not write %1: it is the stage file %2 and the picture would replace it</source>
        <translation>%1 には書き込みません: ステージファイル %2 そのものなので、絵で上書きしてしまいます</translation>
    </message>
    <message>
        <source>cannot write %1: the picture could not be made into a PNG</source>
        <translation>%1 に書き込めません: 絵を PNG にできませんでした</translation>
    </message>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>標準出力に書き込めません: %1</translation>
    </message>
    <message>
        <source>cannot write to standard output</source>
        <translation>標準出力に書き込めません</translation>
    </message>
    <message>
        <source>cannot write the plan to standard output: %1</source>
        <translation>撃ち方を標準出力に書き込めません: %1</translation>
    </message>
    <message>
        <source>will not write %1: it is the plan file %2 and the picture would replace it</source>
        <translation>%1 には書き込みません: 撃ち方ファイル %2 そのものなので、絵で上書きしてしまいます</translation>
    </message>
    <message>
        <source>will not write %1: it is the stage file %2 and the plan would replace it</source>
        <translation>%1 には書き込みません: ステージファイル %2 そのものなので、撃ち方で上書きしてしまいます</translation>
    </message>
    <message>
        <source>will not write %1: it is the plan file %2 and the plan would replace it</source>
        <translation>%1 には書き込みません: 撃ち方ファイル %2 そのものなので、新しい撃ち方で上書きしてしまいます</translation>
    </message>
    <message>
        <source>will not write to standard output: it is the stage file %1</source>
        <translation>標準出力には書き込みません: ステージファイル %1 そのものです</translation>
    </message>
    <message>
        <source>will not write to standard output: it is the plan file %1</source>
        <translation>標準出力には書き込みません: 撃ち方ファイル %1 そのものです</translation>
    </message>
</context>
<context>
    <name>Plan</name>
    <message>
        <source>cannot read the plan %1: %2</source>
        <translation>撃ち方ファイル %1 を読めません: %2</translation>
    </message>
    <message>
        <source>a plan is at most %1 bytes</source>
        <translation>撃ち方ファイルは %1 バイトまでです</translation>
    </message>
</context>
<context>
    <name>Simulate</name>
    <message>
        <source>tovarin-stage: the plan %1 was recorded on %2, whose bytes differ from %3&apos;s: not played
</source>
        <translation>tovarin-stage: 撃ち方ファイル %1 は %2 で記録されたもので、%3 とは中身が違います。再生しません
</translation>
    </message>
</context>
<context>
    <name>Sprite</name>
    <message>
        <source>large star</source>
        <translation>大きな星</translation>
    </message>
    <message>
        <source>smiley</source>
        <translation>笑顔</translation>
    </message>
    <message>
        <source>snow crystal</source>
        <translation>雪の結晶</translation>
    </message>
    <message>
        <source>warning disc</source>
        <translation>警告マーク</translation>
    </message>
    <message>
        <source>sun badge</source>
        <translation>太陽のバッジ</translation>
    </message>
    <message>
        <source>small star</source>
        <translation>小さな星</translation>
    </message>
</context>
<context>
    <name>Usage</name>
    <message>
        <source>--output wants a file name</source>
        <translation>--output にはファイル名が必要です</translation>
    </message>
    <message>
        <source>-o and --in-place go with check --fix</source>
        <translation>-o と --in-place は check --fix と一緒に使います</translation>
    </message>
    <message>
        <source>check --fix does not go with --watch</source>
        <translation>check --fix は --watch と一緒には使えません</translation>
    </message>
    <message>
        <source>check --fix wants exactly one FILE</source>
        <translation>check --fix にはファイルを 1 つだけ指定します</translation>
    </message>
    <message>
        <source>check --fix wants -o FIXED or --in-place</source>
        <translation>check --fix には -o 修正後ファイル か --in-place が必要です</translation>
    </message>
    <message>
        <source>check --fix --in-place writes FILE itself, not -o %1</source>
        <translation>check --fix --in-place はファイルそのものに書き込みます（-o %1 ではありません）</translation>
    </message>
    <message>
        <source>%1 wants a whole number from %2 to %3, not &quot;%4&quot;</source>
        <translation>%1 には %2〜%3 の整数を書きます（&quot;%4&quot; ではなく）</translation>
    </message>
    <message>
        <source>--hold wants KEY:FROM-TO, not &quot;%1&quot;</source>
        <translation>--hold には キー:開始-終了 を書きます（&quot;%1&quot; ではなく）</translation>
    </message>
    <message>
        <source>--hold: the key is left, right or space, not &quot;%1&quot;</source>
        <translation>--hold: キーは left、right、space のどれかです（&quot;%1&quot; ではなく）</translation>
    </message>
    <message>
        <source>--hold: TO comes before FROM in &quot;%1&quot;</source>
        <translation>--hold: &quot;%1&quot; では終了が開始より前です</translation>
    </message>
    <message>
        <source>%1 wants a value</source>
        <translation>%1 には値が必要です</translation>
    </message>
    <message>
        <source>%1 wants its value after &apos;=&apos;: %1=%2</source>
        <translation>%1 の値は「=」の後に書きます: %1=%2</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>コマンドがありません</translation>
    </message>
    <message>
        <source>check wants at least one FILE</source>
        <translation>check にはファイルが 1 つ以上必要です</translation>
    </message>
    <message>
        <source>preview wants exactly one FILE</source>
        <translation>preview にはファイルをちょうど 1 つ書きます</translation>
    </message>
    <message>
        <source>preview wants -o OUT.png</source>
        <translation>preview には -o 出力.png が必要です</translation>
    </message>
    <message>
        <source>--frame wants a file name</source>
        <translation>--frame にはファイル名が必要です</translation>
    </message>
    <message>
        <source>simulate wants exactly one FILE</source>
        <translation>simulate にはファイルをちょうど 1 つ書きます</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation>&quot;%1&quot; というコマンドはありません</translation>
    </message>
    <message>
        <source>--frame wants a file: standard output has the events</source>
        <translation>--frame にはファイルを書きます: 標準出力には起きたことを出します</translation>
    </message>
    <message>
        <source>--plan-out wants a file name</source>
        <translation>--plan-out にはファイル名が必要です</translation>
    </message>
    <message>
        <source>solve wants exactly one FILE</source>
        <translation>solve にはファイルをちょうど 1 つ書きます</translation>
    </message>
    <message>
        <source>usage: tovarin-stage check [--watch] FILE...
       tovarin-stage check --fix (-o FIXED | --in-place) FILE
       tovarin-stage preview FILE -o OUT.png [--ticks N] [--scale K] [--watch]
       tovarin-stage simulate FILE [--ticks N] [--hold KEY:FROM-TO]... [--plan PLAN]
                              [--frame OUT.png] [--trace[=N]]
       tovarin-stage solve FILE [--ticks N] [--time SECONDS] [--plan-out PLAN]
       tovarin-stage lsp
       tovarin-stage [COMMAND] --help
</source>
        <translation>使い方: tovarin-stage check [--watch] ファイル...
       tovarin-stage check --fix (-o 修正後ファイル | --in-place) ファイル
       tovarin-stage preview ファイル -o 出力.png [--ticks N] [--scale K]
                             [--watch]
       tovarin-stage simulate ファイル [--ticks N] [--hold キー:開始-終了]...
                              [--plan 撃ち方ファイル] [--frame 出力.png]
                              [--trace[=N]]
       tovarin-stage solve ファイル [--ticks N] [--time 秒]
                           [--plan-out 撃ち方ファイル]
       tovarin-stage lsp
       tovarin-stage [コマンド] --help
</translation>
    </message>
    <message>
        <source>%1 takes no option &quot;%2&quot;</source>
        <translation>%1 にオプション &quot;%2&quot; はありません</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 には値を書きません</translation>
    </message>
    <message>
        <source>check --watch wants exactly one FILE</source>
        <translation>check --watch にはファイルをちょうど 1 つ書きます</translation>
    </message>
    <message>
        <source>a plan holds only --hold, --ticks, --stage and --stage-sum lines, not &quot;%1&quot;</source>
        <translation>撃ち方ファイルに書けるのは --hold、--ticks、--stage、--stage-sum の行だけです（&quot;%1&quot; ではなく）</translation>
    </message>
    <message>
        <source>%1 wants eight hex digits, not &quot;%2&quot;</source>
        <translation>%1 には 16 進数 8 桁を書きます（&quot;%2&quot; ではなく）</translation>
    </message>
</context>
<context>
    <name>Value</name>
    <message>
        <source>(empty)</source>
        <translation>（空）</translation>
    </message>
</context>
<context>
    <name>Watch</name>
    <message>
        <source>cannot follow %1: %2</source>
        <translation>%1 の変更を監視できません: %2</translation>
    </message>
    <message>
        <source>following %1 by looking at it a few times a second: %2</source>
        <translation>%1 を毎秒数回読み直して監視します: %2</translation>
    </message>
</context>
</TS>
