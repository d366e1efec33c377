<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>history</name>
    <message>
        <source>Чаще всего отказывали:</source>
        <translation>Failed most often:</translation>
    </message>
    <message>
        <source>отказов из %1 прогона</source>
        <translation>failures out of %1 run</translation>
    </message>
    <message>
        <source>отказов из %1 прогонов</source>
        <translation>failures out of %1 runs</translation>
    </message>
</context>
<context>
    <name>report</name>
    <message>
        <source>годен</source>
        <translation>pass</translation>
    </message>
    <message>
        <source>подозрителен</source>
        <translation>suspect</translation>
    </message>
    <message>
        <source>неисправен</source>
        <translation>fail</translation>
    </message>
    <message>
        <source>не проверен</source>
        <translation>untested</translation>
    </message>
    <message>
        <source>%1 В, %2 Ом, %3 Гц, %4 точек/с</source>
        <translation>%1 V, %2 Ohm, %3 Hz, %4 samples/s</translation>
    </message>
    <message>
        <source>(свой)</source>
        <translation>(own)</translation>
    </message>
    <message>
        <source>нет записанных кривых</source>
        <translation>no recorded curves</translation>
    </message>
    <message>
        <source>Файл платы</source>
        <translation>Board file</translation>
    </message>
    <message>
        <source>SHA-256 файла</source>
        <translation>File SHA-256</translation>
    </message>
    <message>
        <source>Дата отчёта</source>
        <translation>Report date</translation>
    </message>
    <message>
        <source>Измеритель</source>
        <translation>Measurer</translation>
    </message>
    <message>
        <source>Порог годности</source>
        <translation>Pass threshold</translation>
    </message>
    <message>
        <source>Порог неисправности</source>
        <translation>Fail threshold</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>none</translation>
    </message>
    <message>
        <source>№</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Вывод</source>
        <translation>Pin</translation>
    </message>
    <message>
        <source>Комментарий</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Пороги</source>
        <translation>Thresholds</translation>
    </message>
    <message>
        <source>Различие</source>
        <translation>Difference</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Напряжение, В</source>
        <translation>Voltage, V</translation>
    </message>
    <message>
        <source>Ток, мА</source>
        <translation>Current, mA</translation>
    </message>
    <message>
        <source>Эталон</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>Записанная</source>
        <translation>Recorded</translation>
    </message>
    <message>
        <source>Отчёт о проверке платы</source>
        <translation>Board test report</translation>
    </message>
    <message>
        <source>Итого</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>Выводы</source>
        <translation>Pins</translation>
    </message>
    <message>
        <source>Кривые неисправных и подозрительных выводов</source>
        <translation>Curves of failed and suspect pins</translation>
    </message>
    <message>
        <source>Вывод %1 (%2): %3, различие %4</source>
        <translation>Pin %1 (%2): %3, difference %4</translation>
    </message>
    <message>
        <source>Эталон: </source>
        <translation>Reference: </translation>
    </message>
    <message>
        <source>Записанная: </source>
        <translation>Recorded: </translation>
    </message>
    <message>
        <source>и ещё %1</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>Неисправные выводы (%1):</source>
        <translation>Failed pins (%1):</translation>
    </message>
    <message>
        <source>Подозрительные выводы (%1):</source>
        <translation>Suspect pins (%1):</translation>
    </message>
    <message>
        <source>Непроверенные выводы (%1):</source>
        <translation>Untested pins (%1):</translation>
    </message>
    <message>
        <source>(нет большинства)</source>
        <translation>(no majority)</translation>
    </message>
    <message>
        <source>Цепи, где выводы отличаются от своей цепи (%1):</source>
        <translation>Nets with pins that differ from their net (%1):</translation>
    </message>
    <message>
        <source>Цепь</source>
        <translation>Net</translation>
    </message>
    <message>
        <source>отличается от своей цепи</source>
        <translation>differs from its net</translation>
    </message>
    <message>
        <source>различает изменение ≥ %1 %</source>
        <translation>tells a change of ≥ %1 %</translation>
    </message>
    <message>
        <source>не различает изменение %1 %</source>
        <translation>cannot tell a %1 % change</translation>
    </message>
    <message>
        <source>не отличается от обрыва при этих настройках</source>
        <translation>cannot be told from open at these settings</translation>
    </message>
    <message>
        <source>не отличается от замыкания при этих настройках</source>
        <translation>cannot be told from short at these settings</translation>
    </message>
    <message>
        <source>Слепые выводы, эталон не покажет неисправность (%1):</source>
        <translation>Blind pins, the reference will not show a fault (%1):</translation>
    </message>
    <message>
        <source>Эталон не покажет неисправность своей детали: запишите его при другой чувствительности</source>
        <translation>The reference will not show a fault of its part: record it at another sensitivity</translation>
    </message>
</context>
<context>
    <name>t</name>
    <message>
        <source>Нет доступа к порту прибора %1. Добавьте пользователя в группу %2 и войдите в систему заново</source>
        <translation>No access to the device port %1. Add the user to the group %2 and log in again</translation>
    </message>
    <message>
        <source>Ошибка порта прибора</source>
        <translation>Device port error</translation>
    </message>
    <message>
        <source>Прибор занят другой программой</source>
        <translation>The device is in use by another program</translation>
    </message>
    <message>
        <source>Прибор не отвечает</source>
        <translation>The device does not answer</translation>
    </message>
    <message>
        <source>Прибор не поддерживает нужную команду</source>
        <translation>The device does not support a required command</translation>
    </message>
    <message>
        <source>Прибор не подключён</source>
        <translation>The device is not connected</translation>
    </message>
    <message>
        <source>Прибор отклонил запрос измерения</source>
        <translation>The device refused the measurement request</translation>
    </message>
    <message>
        <source>Ivora</source>
        <translation>Ivora</translation>
    </message>
    <message>
        <source>Плата</source>
        <translation>Board</translation>
    </message>
    <message>
        <source>Точки</source>
        <translation>Pins</translation>
    </message>
    <message>
        <source>График</source>
        <translation>Plot</translation>
    </message>
    <message>
        <source>Режим</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Параметры</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>Различие кривых A и B</source>
        <translation>Difference between curves A and B</translation>
    </message>
    <message>
        <source>Частота</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Напряжение</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>Чувствительность</source>
        <translation>Sensitivity</translation>
    </message>
    <message>
        <source>Комментарий к точке</source>
        <translation>Pin comment</translation>
    </message>
    <message>
        <source>Комментарий</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Сохранить комментарий</source>
        <translation>Save comment</translation>
    </message>
    <message>
        <source>Создать план</source>
        <translation>New plan</translation>
    </message>
    <message>
        <source>Создать новый план тестирования</source>
        <translation>Create a new test plan</translation>
    </message>
    <message>
        <source>Открыть план</source>
        <translation>Open plan</translation>
    </message>
    <message>
        <source>Открыть план тестирования из файла</source>
        <translation>Open a test plan from a file</translation>
    </message>
    <message>
        <source>Сохранить план</source>
        <translation>Save plan</translation>
    </message>
    <message>
        <source>Сохранить план тестирования</source>
        <translation>Save the test plan</translation>
    </message>
    <message>
        <source>Сохранить план как...</source>
        <translation>Save plan as...</translation>
    </message>
    <message>
        <source>Сохранить план тестирования в новый файл</source>
        <translation>Save the test plan to a new file</translation>
    </message>
    <message>
        <source>Загрузить изображение платы</source>
        <translation>Load board image</translation>
    </message>
    <message>
        <source>Показать плату</source>
        <translation>Show board</translation>
    </message>
    <message>
        <source>Показать окно с изображением платы</source>
        <translation>Show the board image window</translation>
    </message>
    <message>
        <source>Новая точка</source>
        <translation>New pin</translation>
    </message>
    <message>
        <source>Добавить новую точку в план</source>
        <translation>Add a new pin to the plan</translation>
    </message>
    <message>
        <source>Сохранить точку</source>
        <translation>Save pin</translation>
    </message>
    <message>
        <source>Сохранить текущую кривую как эталон точки</source>
        <translation>Save the current curve as the pin&apos;s reference</translation>
    </message>
    <message>
        <source>Предыдущая точка</source>
        <translation>Previous pin</translation>
    </message>
    <message>
        <source>Перейти к предыдущей точке</source>
        <translation>Go to the previous pin</translation>
    </message>
    <message>
        <source>Следующая точка</source>
        <translation>Next pin</translation>
    </message>
    <message>
        <source>Перейти к следующей точке</source>
        <translation>Go to the next pin</translation>
    </message>
    <message>
        <source>Поставить метку</source>
        <translation>Add cursor</translation>
    </message>
    <message>
        <source>Режим установки меток на графике</source>
        <translation>Place cursors on the plot</translation>
    </message>
    <message>
        <source>Удалить метку</source>
        <translation>Remove cursor</translation>
    </message>
    <message>
        <source>Режим удаления меток с графика</source>
        <translation>Remove cursors from the plot</translation>
    </message>
    <message>
        <source>Заморозить кривую A</source>
        <translation>Freeze curve A</translation>
    </message>
    <message>
        <source>Заморозить кривую A (тест)</source>
        <translation>Freeze curve A (test)</translation>
    </message>
    <message>
        <source>Заморозить кривую B</source>
        <translation>Freeze curve B</translation>
    </message>
    <message>
        <source>Заморозить кривую B (эталон)</source>
        <translation>Freeze curve B (reference)</translation>
    </message>
    <message>
        <source>Скрыть кривую A</source>
        <translation>Hide curve A</translation>
    </message>
    <message>
        <source>Скрыть кривую A (тест)</source>
        <translation>Hide curve A (test)</translation>
    </message>
    <message>
        <source>Скрыть кривую B</source>
        <translation>Hide curve B</translation>
    </message>
    <message>
        <source>Скрыть кривую B (эталон)</source>
        <translation>Hide curve B (reference)</translation>
    </message>
    <message>
        <source>Снимок экрана</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>Сохранить снимок окна в файл PNG</source>
        <translation>Save a picture of the window as PNG</translation>
    </message>
    <message>
        <source>Сравнение</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>Режим сравнения двух щупов</source>
        <translation>Compare two probes</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Режим записи плана тестирования</source>
        <translation>Write a test plan</translation>
    </message>
    <message>
        <source>Тестирование</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Режим тестирования по плану</source>
        <translation>Test by the plan</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Открыть окно настроек</source>
        <translation>Open the settings window</translation>
    </message>
    <message>
        <source>Подбор параметров</source>
        <translation>Find settings</translation>
    </message>
    <message>
        <source>Подобрать оптимальные параметры измерения</source>
        <translation>Find the best measurement settings</translation>
    </message>
    <message>
        <source>Звук</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Включить или выключить звук</source>
        <translation>Sound on or off</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Справка о программе</source>
        <translation>About the program</translation>
    </message>
    <message>
        <source>Порог различия</source>
        <translation>Difference threshold</translation>
    </message>
    <message>
        <source>−</source>
        <translation>−</translation>
    </message>
    <message>
        <source>Уменьшить порог на 5 %</source>
        <translation>Lower the threshold by 5 %</translation>
    </message>
    <message>
        <source>Порог в процентах, от 0 до 100</source>
        <translation>Threshold in percent, 0 to 100</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Увеличить порог на 5 %</source>
        <translation>Raise the threshold by 5 %</translation>
    </message>
    <message>
        <source>Калибровка</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>Откалибровать измерители</source>
        <translation>Calibrate the measurers</translation>
    </message>
    <message>
        <source>Файл настроек</source>
        <translation>Settings file</translation>
    </message>
    <message>
        <source>Загрузить...</source>
        <translation>Load...</translation>
    </message>
    <message>
        <source>Сохранить...</source>
        <translation>Save...</translation>
    </message>
    <message>
        <source>Применить</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>НЕТ ПОДКЛЮЧЕНИЯ</source>
        <translation>NO CONNECTION</translation>
    </message>
    <message>
        <source>  Напряжение: </source>
        <translation>  Voltage: </translation>
    </message>
    <message>
        <source> В / дел.</source>
        <translation> V / div.</translation>
    </message>
    <message>
        <source>Ампл. проб. сигнала: </source>
        <translation>Probe amplitude: </translation>
    </message>
    <message>
        <source> B</source>
        <translation> V</translation>
    </message>
    <message>
        <source>Частота: </source>
        <translation>Frequency: </translation>
    </message>
    <message>
        <source> Гц</source>
        <translation> Hz</translation>
    </message>
    <message>
        <source>  Ток: </source>
        <translation>  Current: </translation>
    </message>
    <message>
        <source> мА / дел.</source>
        <translation> mA / div.</translation>
    </message>
    <message>
        <source>Чувствительность: </source>
        <translation>Sensitivity: </translation>
    </message>
    <message>
        <source>Различие: </source>
        <translation>Difference: </translation>
    </message>
    <message>
        <source>Напряжение (В)</source>
        <translation>Voltage (V)</translation>
    </message>
    <message>
        <source>Ток (мА)</source>
        <translation>Current (mA)</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Сохранить изменения в файл?</source>
        <translation>Save the changes to the file?</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Создать новую плату</source>
        <translation>Create a new board</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Сохранить плату</source>
        <translation>Save board</translation>
    </message>
    <message>
        <source>Открыть плату</source>
        <translation>Open board</translation>
    </message>
    <message>
        <source>Открыть изображение платы</source>
        <translation>Open board image</translation>
    </message>
    <message>
        <source>Ошибка открытия точки</source>
        <translation>Error opening pin</translation>
    </message>
    <message>
        <source>Ом</source>
        <translation>Ohm</translation>
    </message>
    <message>
        <source>Сохранить ВАХ</source>
        <translation>Save IV curve</translation>
    </message>
    <message>
        <source>Кривая содержит недопустимые отсчёты</source>
        <translation>the curve holds invalid samples</translation>
    </message>
    <message>
        <source>Программное обеспечение для работы с устройствами линейки Corvane, предназначенными для поиска неисправностей на печатных платах в ручном режиме (при помощи ручных щупов).</source>
        <translation>Software for the Corvane line of devices, which find faults on printed circuit boards by hand (with hand-held probes).</translation>
    </message>
    <message>
        <source>Чтобы узнать больше, перейдите по ссылке на сайт Corvane: %1</source>
        <translation>To learn more, follow the link to the Corvane web site: %1</translation>
    </message>
    <message>
        <source>Перейти</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>ОК</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Подробности</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Нет подключения к устройству</source>
        <translation>No connection to the device</translation>
    </message>
    <message>
        <source>нет контакта</source>
        <translation>no contact</translation>
    </message>
    <message>
        <source>установление</source>
        <translation>settling</translation>
    </message>
    <message>
        <source>устойчиво</source>
        <translation>steady</translation>
    </message>
    <message>
        <source>Авто</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Авто: %1</source>
        <translation>Auto: %1</translation>
    </message>
    <message>
        <source>Записывать вывод, как только кривая устоится, и переходить к следующему</source>
        <translation>Record the pin as soon as the curve is steady and go on to the next one</translation>
    </message>
    <message>
        <source>Все выводы записаны, авторежим выключен</source>
        <translation>All pins recorded, auto mode is off</translation>
    </message>
    <message>
        <source>посередине до 100%</source>
        <translation>halfway to 100%</translation>
    </message>
    <message>
        <source>Различие, с которого вывод считается неисправным, в процентах. Между порогом различия и этим порогом вывод подозрительный. Пустое поле: посередине между порогом различия и 100 %</source>
        <translation>The difference from which a pin fails, in percent. Between the difference threshold and this one a pin is suspect. Empty: halfway between the difference threshold and 100 %</translation>
    </message>
    <message>
        <source>Порог отказа</source>
        <translation>Fail threshold</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Повторить</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Удалить точку</source>
        <translation>Delete pin</translation>
    </message>
    <message>
        <source>Имя элемента…</source>
        <translation>Element name…</translation>
    </message>
    <message>
        <source>Имя точки…</source>
        <translation>Pin name…</translation>
    </message>
    <message>
        <source>Имя элемента</source>
        <translation>Element name</translation>
    </message>
    <message>
        <source>Имя точки</source>
        <translation>Pin name</translation>
    </message>
    <message>
        <source>Обозначение элемента на плате (например, U1):</source>
        <translation>The element&apos;s designator on the board (for example, U1):</translation>
    </message>
    <message>
        <source>Имя вывода на элементе (например, 8 или VCC):</source>
        <translation>The pin&apos;s name on its element (for example, 8 or VCC):</translation>
    </message>
    <message>
        <source>Точки без эталона: %1. Запишите их эталоны в режиме записи.</source>
        <translation>Pins without a reference: %1. Record their references in write mode.</translation>
    </message>
    <message>
        <source>Добавление точки</source>
        <translation>adding a pin</translation>
    </message>
    <message>
        <source>Удаление точки</source>
        <translation>deleting a pin</translation>
    </message>
    <message>
        <source>Перемещение точки</source>
        <translation>moving a pin</translation>
    </message>
    <message>
        <source>Результаты тестирования</source>
        <translation>Test results</translation>
    </message>
    <message>
        <source>Все точки</source>
        <translation>All pins</translation>
    </message>
    <message>
        <source>Неисправные и подозрительные</source>
        <translation>Failed and suspect</translation>
    </message>
    <message>
        <source>Не проверенные</source>
        <translation>Untested</translation>
    </message>
    <message>
        <source>Записать результат</source>
        <translation>Record result</translation>
    </message>
    <message>
        <source>Следующая неисправная</source>
        <translation>Next failed</translation>
    </message>
    <message>
        <source>Следующая непроверенная</source>
        <translation>Next untested</translation>
    </message>
    <message>
        <source>Отчёт…</source>
        <translation>Report…</translation>
    </message>
    <message>
        <source>Не удалось записать результат точки</source>
        <translation>Could not record the pin&apos;s result</translation>
    </message>
    <message>
        <source>Сохраните плату, чтобы составить по ней отчёт</source>
        <translation>Save the board to make a report of it</translation>
    </message>
    <message>
        <source>Сохранить отчёт</source>
        <translation>Save report</translation>
    </message>
    <message>
        <source>Не удалось сохранить отчёт</source>
        <translation>Could not save the report</translation>
    </message>
    <message>
        <source>Свой порог годности…</source>
        <translation>Own pass threshold…</translation>
    </message>
    <message>
        <source>Общий порог годности</source>
        <translation>Common pass threshold</translation>
    </message>
    <message>
        <source>Порог годности точки</source>
        <translation>Pin pass threshold</translation>
    </message>
    <message>
        <source>Порог годности точки %1, %:</source>
        <translation>Pass threshold of pin %1, %:</translation>
    </message>
    <message>
        <source>Результат точки записывается только в режиме тестирования</source>
        <translation>A pin&apos;s result is recorded in test mode only</translation>
    </message>
    <message>
        <source>На плате нет точек</source>
        <translation>The board has no pins</translation>
    </message>
    <message>
        <source>Нет измеренной кривой: дождитесь измерения</source>
        <translation>No measured curve yet: wait for the measurement</translation>
    </message>
    <message>
        <source>У точки %1 нет эталона: сначала сохраните его в режиме записи</source>
        <translation>Pin %1 has no reference: save one in write mode first</translation>
    </message>
    <message>
        <source>Точка</source>
        <translation>Pin</translation>
    </message>
    <message>
        <source>Элемент</source>
        <translation>Element</translation>
    </message>
    <message>
        <source>Вывод</source>
        <translation>Lead</translation>
    </message>
    <message>
        <source>Оценка</source>
        <translation>Score</translation>
    </message>
    <message>
        <source>Вердикт</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>Свой порог</source>
        <translation>Own threshold</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>История проверок</source>
        <translation>Test history</translation>
    </message>
    <message>
        <source>Серийный номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Дата</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Оператор</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>введите или отсканируйте</source>
        <translation>type or scan</translation>
    </message>
    <message>
        <source>Серийный номер:</source>
        <translation>Serial number:</translation>
    </message>
    <message>
        <source>Оператор:</source>
        <translation>Operator:</translation>
    </message>
    <message>
        <source>Карта отказов</source>
        <translation>Failure map</translation>
    </message>
    <message>
        <source>Окрасить выводы платы по частоте отказов в выбранных проверках</source>
        <translation>Colour the board&apos;s pins by how often they failed in the selected runs</translation>
    </message>
    <message>
        <source>История %1 не читается.</source>
        <translation>The history %1 cannot be read.</translation>
    </message>
    <message>
        <source>Файл истории %1 не открывается.</source>
        <translation>The history file %1 does not open.</translation>
    </message>
    <message>
        <source>Нет связи с сервером истории %1: он не отвечает или не принимает подключение.</source>
        <translation>No connection to the history server %1: it does not answer or does not accept the connection.</translation>
    </message>
    <message>
        <source>Чтение истории…</source>
        <translation>Reading the history…</translation>
    </message>
    <message>
        <source>история: ждут записи %1</source>
        <translation>history: %1 results waiting</translation>
    </message>
    <message>
        <source>История ведётся в %1. Чтобы вести её в %2, запустите программу с --history %2.</source>
        <translation>The history is kept in %1. To keep it in %2, start the program with --history %2.</translation>
    </message>
    <message>
        <source>Пароль истории не записан в файл настроек: задайте его в ~/.pgpass или в переменной PGPASSWORD.</source>
        <translation>The history password is not written to the settings file: give it in ~/.pgpass or in the PGPASSWORD variable.</translation>
    </message>
    <message>
        <source>&amp;Плата</source>
        <translation>&amp;Board</translation>
    </message>
    <message>
        <source>&amp;Точки</source>
        <translation>&amp;Pins</translation>
    </message>
    <message>
        <source>&amp;График</source>
        <translation>P&amp;lot</translation>
    </message>
    <message>
        <source>&amp;Режим</source>
        <translation>&amp;Mode</translation>
    </message>
    <message>
        <source>&amp;Справка</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Сервис</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Клавиши стенда</source>
        <translation>Bench keys</translation>
    </message>
    <message>
        <source>Щёлкните поле и нажмите клавишу или педаль; до трёх клавиш на команду</source>
        <translation>Click a field and press a key or the pedal; up to three keys per command</translation>
    </message>
    <message>
        <source>Подбор параметров: %v / %m</source>
        <translation>Finding settings: %v / %m</translation>
    </message>
    <message>
        <source>Отменить подбор</source>
        <translation>Cancel search</translation>
    </message>
    <message>
        <source>Устройство: %1</source>
        <translation>Device: %1</translation>
    </message>
    <message>
        <source>Плата: %1</source>
        <translation>Board: %1</translation>
    </message>
    <message>
        <source>Плата не сохранена</source>
        <translation>Board not saved</translation>
    </message>
    <message>
        <source>Точек нет</source>
        <translation>No pins</translation>
    </message>
    <message>
        <source>Не удалось выполнить калибровку. Проверьте подключение щупов и повторите.</source>
        <translation>Calibration failed. Check the probe connection and try again.</translation>
    </message>
    <message>
        <source>Калибровка выполнена</source>
        <translation>Calibration done</translation>
    </message>
    <message>
        <source>Не удалось создать файл платы. Выберите другую папку или имя файла.</source>
        <translation>Could not create the board file. Choose another folder or file name.</translation>
    </message>
    <message>
        <source>Не удалось сохранить файл платы. Выберите другую папку или имя файла.</source>
        <translation>Could not save the board file. Choose another folder or file name.</translation>
    </message>
    <message>
        <source>Обучить эталоны по исправным платам…</source>
        <translation>Learn references from boards…</translation>
    </message>
    <message>
        <source>Платы, измеренные на исправных изделиях</source>
        <translation>Boards measured on good units</translation>
    </message>
    <message>
        <source>Для обучения нужны хотя бы две исправные платы. Выберите несколько файлов сразу.</source>
        <translation>Learning needs at least two good boards. Select several files at once.</translation>
    </message>
    <message>
        <source>Сохранить эталонную плату</source>
        <translation>Save the reference board</translation>
    </message>
    <message>
        <source>Не удалось обучить эталоны: платы не открываются, их планы различаются или файл не записывается.</source>
        <translation>Could not learn the references: a board does not open, the boards&apos; plans differ, or the file cannot be written.</translation>
    </message>
    <message>
        <source>Эталоны %1 точек записаны в %2; проверить точек: %3</source>
        <translation>References of %1 pins written to %2; pins to check: %3</translation>
    </message>
    <message>
        <source>Плата сохранена</source>
        <translation>Board saved</translation>
    </message>
    <message>
        <source>Не удалось открыть файл платы: файл повреждён или это не файл платы. Выберите файл .uzf или .json.</source>
        <translation>Could not open the board file: it is damaged or not a board file. Choose a .uzf or .json file.</translation>
    </message>
    <message>
        <source>Не удалось загрузить изображение платы. Выберите файл PNG, JPG или BMP.</source>
        <translation>Could not load the board picture. Choose a PNG, JPG or BMP file.</translation>
    </message>
    <message>
        <source>Номер точки должен быть целым числом. Введите номер ещё раз.</source>
        <translation>The pin number must be a whole number. Enter the number again.</translation>
    </message>
    <message>
        <source>Точки с номером %1 на этой плате нет. Введите номер от 0 до %2.</source>
        <translation>This board has no pin %1. Enter a number from 0 to %2.</translation>
    </message>
    <message>
        <source>Не удалось сохранить эталон точки. Проверьте подключение устройства и повторите.</source>
        <translation>Could not save the pin&apos;s reference. Check the device connection and try again.</translation>
    </message>
    <message>
        <source>эталон</source>
        <translation>reference</translation>
    </message>
    <message>
        <source>Результат точки записан</source>
        <translation>Pin result recorded</translation>
    </message>
    <message>
        <source>Открыть файл настроек</source>
        <translation>Open settings file</translation>
    </message>
    <message>
        <source>Не удалось открыть файл настроек. Выберите файл настроек (.ini), сохранённый программой.</source>
        <translation>Could not open the settings file. Choose a settings file (.ini) saved by the program.</translation>
    </message>
    <message>
        <source>Сохранить файл настроек</source>
        <translation>Save settings file</translation>
    </message>
    <message>
        <source>Не удалось сохранить файл настроек. Выберите другую папку или имя файла.</source>
        <translation>Could not save the settings file. Choose another folder or file name.</translation>
    </message>
    <message>
        <source>Не удалось применить настройки измерений. Проверьте подключение устройства и повторите.</source>
        <translation>Could not apply the measurement settings. Check the device connection and try again.</translation>
    </message>
    <message>
        <source>Не удалось начать подбор параметров. Проверьте подключение устройства.</source>
        <translation>Could not start the settings search. Check the device connection.</translation>
    </message>
    <message>
        <source>Подбор параметров завершён</source>
        <translation>Settings search finished</translation>
    </message>
    <message>
        <source>Подбор параметров отменён, параметры прежние</source>
        <translation>Settings search cancelled; the settings are unchanged</translation>
    </message>
    <message>
        <source>Не удалось сохранить снимок окна. Выберите другую папку или имя файла.</source>
        <translation>Could not save the window snapshot. Choose another folder or file name.</translation>
    </message>
    <message>
        <source>виртуальный</source>
        <translation>virtual</translation>
    </message>
    <message>
        <source>прошивка %1.%2.%3</source>
        <translation>firmware %1.%2.%3</translation>
    </message>
    <message>
        <source>Сохранить эталон или записать результат</source>
        <translation>Save reference or record result</translation>
    </message>
    <message>
        <source> МГц</source>
        <translation> MHz</translation>
    </message>
    <message>
        <source> кГц</source>
        <translation> kHz</translation>
    </message>
    <message>
        <source>%1 В, %2 мА</source>
        <translation>%1 V, %2 mA</translation>
    </message>
    <message>
        <source>Автоматический режим</source>
        <translation>Auto mode</translation>
    </message>
    <message>
        <source>Совпадающих кривых подряд</source>
        <translation>Matching curves in a row</translation>
    </message>
    <message>
        <source>Сколько кривых подряд должны совпасть, чтобы касание щупа считалось устойчивым</source>
        <translation>How many curves in a row must match for the probe&apos;s touch to count as steady</translation>
    </message>
    <message>
        <source>Порог совпадения</source>
        <translation>Match threshold</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>Кривые совпадают, когда различие между ними меньше этого порога</source>
        <translation>Curves match when their difference is below this threshold</translation>
    </message>
    <message>
        <source>Ожидание на обрыве</source>
        <translation>Wait on an open pin</translation>
    </message>
    <message>
        <source> с</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Клавиша %1 уже занята: %2. Выберите другую клавишу.</source>
        <translation>The key %1 is already taken: %2. Choose another key.</translation>
    </message>
    <message>
        <source>Точка %1 (всего %2)</source>
        <translation>Pin %1 (of %2)</translation>
    </message>
    <message>
        <source>&amp;Правка</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>Файл %1 не является архивом платы: это не zip-архив.</source>
        <translation>The file %1 is not a board archive: it is not a zip archive.</translation>
    </message>
    <message>
        <source>В архиве два файла с именем «%1»: архив повреждён или собран не программой.</source>
        <translation>The archive holds two files named “%1”: it is damaged or was not made by the program.</translation>
    </message>
    <message>
        <source>Файл %1 не является zip-архивом или повреждён.</source>
        <translation>The file %1 is not a zip archive or is damaged.</translation>
    </message>
    <message>
        <source>Файл настроек %1 больше 1 МБ: это не файл настроек программы.</source>
        <translation>The settings file %1 is larger than 1 MB: it is not a settings file of the program.</translation>
    </message>
    <message>
        <source>В журнале ещё %1 результатов для других баз истории: ivora-board history --pending</source>
        <translation>The journal holds %1 more results for other history databases: ivora-board history --pending</translation>
    </message>
    <message>
        <source>сервер недоступен</source>
        <translation>server unreachable</translation>
    </message>
    <message>
        <source>файл не открывается</source>
        <translation>file does not open</translation>
    </message>
    <message>
        <source>файл занят другой программой</source>
        <translation>file locked by another program</translation>
    </message>
    <message>
        <source>схема базы новее программы</source>
        <translation>database schema newer than this program</translation>
    </message>
    <message>
        <source>нет прав на запись</source>
        <translation>no permission to write</translation>
    </message>
    <message>
        <source>диск заполнен</source>
        <translation>disk full</translation>
    </message>
    <message>
        <source>база повреждена</source>
        <translation>database damaged</translation>
    </message>
    <message>
        <source>файл истории повреждён</source>
        <translation>history file damaged</translation>
    </message>
    <message>
        <source>ошибка записи</source>
        <translation>write error</translation>
    </message>
    <message>
        <source>журнал не пишется</source>
        <translation>journal not writable</translation>
    </message>
    <message>
        <source>журнал не пишется: %1</source>
        <translation>journal not writable: %1</translation>
    </message>
    <message>
        <source>Новый элемент</source>
        <translation>New element</translation>
    </message>
    <message>
        <source>Удаление элемента</source>
        <translation>Delete element</translation>
    </message>
    <message>
        <source>Перенос точки в другой элемент</source>
        <translation>Move pin to another element</translation>
    </message>
    <message>
        <source>Перенос точки в новый элемент</source>
        <translation>Move pin to a new element</translation>
    </message>
    <message>
        <source>Новый элемент…</source>
        <translation>New element…</translation>
    </message>
    <message>
        <source>Удалить элемент %1 (точек: %2)</source>
        <translation>Delete element %1 (%2 pins)</translation>
    </message>
    <message>
        <source>Новая точка в элементе %1</source>
        <translation>New pin in element %1</translation>
    </message>
    <message>
        <source>Новая точка в новом элементе…</source>
        <translation>New pin in a new element…</translation>
    </message>
    <message>
        <source>Точка %1 (%2): нет результатов</source>
        <translation>Pin %1 (%2): no results</translation>
    </message>
    <message>
        <source>Точка %1 (%2): отказов %3 из %4</source>
        <translation>Pin %1 (%2): failed %3 of %4</translation>
    </message>
    <message>
        <source>Импорт из проекта платы…</source>
        <translation>Import from the board design…</translation>
    </message>
    <message>
        <source>Импорт из проекта платы</source>
        <translation>Import from the board design</translation>
    </message>
    <message>
        <source>Проект:</source>
        <translation>Design:</translation>
    </message>
    <message>
        <source>Список цепей IPC-D-356:</source>
        <translation>IPC-D-356 netlist:</translation>
    </message>
    <message>
        <source>Список цепей</source>
        <translation>Netlist</translation>
    </message>
    <message>
        <source>Обе стороны</source>
        <translation>Both sides</translation>
    </message>
    <message>
        <source>Верхняя сторона</source>
        <translation>Top side</translation>
    </message>
    <message>
        <source>Нижняя сторона (снимок зеркальный)</source>
        <translation>Bottom side (mirrored photo)</translation>
    </message>
    <message>
        <source>Сторона:</source>
        <translation>Side:</translation>
    </message>
    <message>
        <source>Одна точка на цепь</source>
        <translation>One pin per net</translation>
    </message>
    <message>
        <source>Снимок платы:</source>
        <translation>Board photo:</translation>
    </message>
    <message>
        <source>Снимок платы</source>
        <translation>Board photo</translation>
    </message>
    <message>
        <source>Площадки, найденные на снимке, с их пикселями: две совмещают сдвиг, поворот и масштаб, три и более — аффинное преобразование. Без снимка план рисуется по проекту.</source>
        <translation>Pads found on the photo with their pixels: two fit shift, turn and scale, three or more an affine map. Without a photo the plan is drawn from the design.</translation>
    </message>
    <message>
        <source>Площадки на снимке:</source>
        <translation>Pads on the photo:</translation>
    </message>
    <message>
        <source>Обзор…</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>Элементов %1, точек %2, цепей %3.</source>
        <translation>Elements %1, pins %2, nets %3.</translation>
    </message>
    <message>
        <source>Обход: %1 мм (в порядке проекта %2 мм).</source>
        <translation>Walk: %1 mm (in the design&apos;s order %2 mm).</translation>
    </message>
    <message>
        <source>Невязка совмещения: %1 пикс. (%2 мм), худшая площадка %3 пикс.</source>
        <translation>Registration residual: %1 px (%2 mm), worst pad %3 px.</translation>
    </message>
    <message>
        <source>Проект платы</source>
        <translation>Board design</translation>
    </message>
    <message>
        <source>Не удалось построить план по проекту платы</source>
        <translation>Could not build the plan from the board design</translation>
    </message>
    <message>
        <source>Не удалось сохранить план</source>
        <translation>Could not save the plan</translation>
    </message>
    <message>
        <source>Цепь</source>
        <translation>Net</translation>
    </message>
    <message>
        <source>отличается от своей цепи</source>
        <translation>differs from its net</translation>
    </message>
    <message>
        <source>Программа запущена с неверными параметрами.</source>
        <translation>The program was started with wrong arguments.</translation>
    </message>
    <message>
        <source>Параметры запуска: ivora --help</source>
        <translation>Arguments: ivora --help</translation>
    </message>
    <message>
        <source>Сколько держать щуп без контакта над выводом, который не отличается от обрыва, чтобы записать его при проверке</source>
        <translation>How long to hold the probe without contact over a pin that cannot be told from an open circuit before it is recorded in a test</translation>
    </message>
    <message>
        <source>Время установления</source>
        <translation>Steady time</translation>
    </message>
    <message>
        <source>Кривые должны совпадать не меньше этого времени и не меньше заданного числа кривых подряд</source>
        <translation>Curves must agree for at least this time and at least the number of curves in a row</translation>
    </message>
    <message>
        <source>Подъём щупа</source>
        <translation>Probe lift</translation>
    </message>
    <message>
        <source>Сколько щуп должен быть без контакта, чтобы следующее касание записало следующий вывод</source>
        <translation>How long the probe must be without contact before the next touch records the next pin</translation>
    </message>
    <message>
        <source>Ожидание на обрыве при записи</source>
        <translation>Wait on an open pin when writing</translation>
    </message>
    <message>
        <source>поднимите щуп: измеряется обрыв</source>
        <translation>lift the probe: measuring the open circuit</translation>
    </message>
    <message>
        <source>обрыв: запись через %1 с</source>
        <translation>open: recording in %1 s</translation>
    </message>
    <message>
        <source>записано, коснитесь следующего вывода</source>
        <translation>recorded, touch the next pin</translation>
    </message>
    <message>
        <source>записано, поднимите щуп</source>
        <translation>recorded, lift the probe</translation>
    </message>
    <message>
        <source>Не найден файл настройки прибора %1.</source>
        <translation>The device configuration file %1 is not found.</translation>
    </message>
    <message>
        <source>Файл настройки прибора неверен: %1</source>
        <translation>The device configuration file is wrong: %1</translation>
    </message>
    <message>
        <source>Исправьте файл или переустановите программу, чтобы вернуть исходный файл настройки.</source>
        <translation>Correct the file, or reinstall the program to get the original device configuration back.</translation>
    </message>
    <message>
        <source>Программа не может начать работу.</source>
        <translation>The program cannot start.</translation>
    </message>
    <message>
        <source>Подключён другой прибор: %1</source>
        <translation>Another device is connected: %1</translation>
    </message>
    <message>
        <source>Прошивка прибора %1 не подходит для программы (подходят: %2)</source>
        <translation>Device firmware %1 does not suit the program (suitable: %2)</translation>
    </message>
    <message>
        <source>Неверный файл настройки прибора</source>
        <translation>Wrong device configuration file</translation>
    </message>
    <message>
        <source>Комментарий точки</source>
        <translation>Pin comment</translation>
    </message>
    <message>
        <source>Измерить обрыв</source>
        <translation>Measure open circuit</translation>
    </message>
    <message>
        <source>Поднимите щуп и измерьте кривую обрыва при этих настройках: по ней авторежим отличает касание от щупа в воздухе</source>
        <translation>Lift the probe and measure the open-circuit curve of these settings: the auto mode tells a touch from a probe in the air by it</translation>
    </message>
    <message>
        <source>Поднимите щуп: измеряется обрыв при этих настройках</source>
        <translation>Lift the probe: measuring the open circuit of these settings</translation>
    </message>
    <message>
        <source>Обрыв при этих настройках измерен</source>
        <translation>Open circuit of these settings measured</translation>
    </message>
    <message>
        <source>обрыв при этих настройках не измерен: поднимите щуп и измерьте обрыв</source>
        <translation>open circuit of these settings not measured: lift the probe and measure it</translation>
    </message>
    <message>
        <source>Перенести точку в элемент</source>
        <translation>Move pin to element</translation>
    </message>
    <message>
        <source>Удалить элемент</source>
        <translation>Delete element</translation>
    </message>
    <message>
        <source>без номера</source>
        <translation>without a number</translation>
    </message>
    <message>
        <source>Следующая плата</source>
        <translation>Next board</translation>
    </message>
    <message>
        <source>Результаты платы %1 не сохранены. Сохранить их перед проверкой платы %2?</source>
        <translation>The results of board %1 are not saved. Save them before testing board %2?</translation>
    </message>
    <message>
        <source>Сохранить…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>Не сохранять</source>
        <translation>Don&apos;t save</translation>
    </message>
    <message>
        <source>Сохранить проверенную плату</source>
        <translation>Save the tested board</translation>
    </message>
    <message>
        <source>Архив платы UFIV (*.uzf)</source>
        <translation>UFIV board archive (*.uzf)</translation>
    </message>
    <message>
        <source>Файлы плат (*.uzf *.json)</source>
        <translation>Board files (*.uzf *.json)</translation>
    </message>
    <message>
        <source>Изображения (*.png *.jpg *.jpeg *.bmp)</source>
        <translation>Images (*.png *.jpg *.jpeg *.bmp)</translation>
    </message>
    <message>
        <source>Изображение PNG (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>Файлы настроек (*.ini);;Все файлы (*)</source>
        <translation>Settings files (*.ini);;All files (*)</translation>
    </message>
    <message>
        <source>Проекты плат (*.kicad_pcb *.ipc *.d356 *.356 *.pos *.csv)</source>
        <translation>Board designs (*.kicad_pcb *.ipc *.d356 *.356 *.pos *.csv)</translation>
    </message>
    <message>
        <source>, серийный номер </source>
        <translation>, serial </translation>
    </message>
    <message>
        <source>, прошивка </source>
        <translation>, firmware </translation>
    </message>
    <message>
        <source>слепые точки: %1</source>
        <translation>blind pins: %1</translation>
    </message>
    <message>
        <source>Эталоны этих точек не различают изменение 50 % или не отличаются от обрыва или замыкания при своих настройках: %1</source>
        <translation>The references of these pins cannot tell a 50 % change or cannot be told from open or short at their settings: %1</translation>
    </message>
    <message>
        <source>Слепые точки</source>
        <translation>Blind pins</translation>
    </message>
    <message>
        <source>Эталон</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>Перенести план на новое фото…</source>
        <translation>Move the plan onto a new photo…</translation>
    </message>
    <message>
        <source>Перенос плана на новое фото</source>
        <translation>Moving the plan onto a new photo</translation>
    </message>
    <message>
        <source>Выберите точку в списке и щёлкните правой кнопкой по её месту на фото; нужно две точки (сдвиг, поворот, масштаб) или три и больше. Колесо мыши — масштаб, левая кнопка — сдвиг фото.</source>
        <translation>Choose a pin in the list and right-click its place on the photo; two pins are needed (shift, turn, scale), or three and more. Mouse wheel: zoom; left button: pan the photo.</translation>
    </message>
    <message>
        <source>Найти точку: U1.1</source>
        <translation>Find a pin: U1.1</translation>
    </message>
    <message>
        <source>Убрать последнюю точку</source>
        <translation>Remove the last pin</translation>
    </message>
    <message>
        <source>Перенести план</source>
        <translation>Move the plan</translation>
    </message>
    <message>
        <source>Щёлкните правой кнопкой по месту точки %1 на фото.</source>
        <translation>Right-click the place of pin %1 on the photo.</translation>
    </message>
    <message>
        <source>Сначала выберите точку в списке.</source>
        <translation>Choose a pin in the list first.</translation>
    </message>
    <message>
        <source>Щелчок за краем фото: точка не отмечена.</source>
        <translation>The click was off the photo: no pin placed.</translation>
    </message>
    <message>
        <source>отмечена на фото</source>
        <translation>placed on the photo</translation>
    </message>
    <message>
        <source>На плате нет точек: переносить нечего.</source>
        <translation>The board has no pins: there is nothing to move.</translation>
    </message>
    <message>
        <source>Новое фото платы</source>
        <translation>New photo of the board</translation>
    </message>
    <message>
        <source>Не удалось открыть фото %1.</source>
        <translation>Cannot open the photo %1.</translation>
    </message>
    <message>
        <source>Не удалось перенести план на новое фото</source>
        <translation>Cannot move the plan onto the new photo</translation>
    </message>
    <message>
        <source>План перенесён на новое фото, невязка %1 пикс.</source>
        <translation>The plan was moved onto the new photo, residual %1 px</translation>
    </message>
    <message>
        <source> (%1 мм)</source>
        <translation> (%1 mm)</translation>
    </message>
    <message>
        <source>; Ctrl+Z отменяет перенос.</source>
        <translation>; Ctrl+Z undoes the move.</translation>
    </message>
    <message>
        <source>Точек на фото: %1. Выберите точку в списке и отметьте её место на фото; нужно не меньше двух.</source>
        <translation>Pins on the photo: %1. Choose a pin in the list and mark its place on the photo; at least two are needed.</translation>
    </message>
    <message>
        <source>Точек на фото: %1. Они лежат слишком близко друг к другу (или на одной прямой): отметьте точки подальше друг от друга.</source>
        <translation>Pins on the photo: %1. They lie too close together (or on one line): mark pins farther apart.</translation>
    </message>
    <message>
        <source>сдвиг, поворот, масштаб</source>
        <translation>shift, turn, scale</translation>
    </message>
    <message>
        <source>аффинное</source>
        <translation>affine</translation>
    </message>
    <message>
        <source>Точек на фото: %1 (%2). Невязка %3 пикс.</source>
        <translation>Pins on the photo: %1 (%2). Residual %3 px</translation>
    </message>
    <message>
        <source>, худшая точка %1 пикс.</source>
        <translation>, worst pin %1 px</translation>
    </message>
    <message>
        <source>Подбирать настройки для каждой точки</source>
        <translation>Pick the settings for each pin</translation>
    </message>
    <message>
        <source>Перед записью эталона точки подбирать частоту, напряжение и чувствительность, при которых видно изменение её компонента</source>
        <translation>Before a pin&apos;s reference is saved, pick the frequency, voltage and sensitivity at which a change of its part shows</translation>
    </message>
    <message>
        <source>в авторежиме</source>
        <translation>in auto mode</translation>
    </message>
    <message>
        <source>всегда</source>
        <translation>always</translation>
    </message>
    <message>
        <source>никогда</source>
        <translation>never</translation>
    </message>
    <message>
        <source>Перед записью эталона точки подбирать частоту, напряжение и чувствительность, при которых видно изменение её компонента; без выбора — в авторежиме</source>
        <translation>Before a pin&apos;s reference is saved, pick the frequency, voltage and sensitivity at which a change of its part shows; unless chosen, in auto mode</translation>
    </message>
    <message>
        <source>Подбор настроек точки %1: держите щуп на выводе</source>
        <translation>Picking the settings of pin %1: keep the probe on the pin</translation>
    </message>
    <message>
        <source>подбор настроек точки: держите щуп</source>
        <translation>picking the pin&apos;s settings: keep the probe on</translation>
    </message>
    <message>
        <source>Идёт подбор параметров: дождитесь его конца</source>
        <translation>A settings search is under way: wait for it to end</translation>
    </message>
    <message>
        <source>Эталон точки %1 не записан: щуп сдвинулся или поднят во время подбора настроек</source>
        <translation>Reference of pin %1 not saved: the probe moved or was lifted during the settings search</translation>
    </message>
    <message>
        <source>Запись эталона точки %1 отменена</source>
        <translation>Saving the reference of pin %1 cancelled</translation>
    </message>
    <message>
        <source>Эталон точки %1 записан</source>
        <translation>Reference of pin %1 saved</translation>
    </message>
    <message>
        <source>Эталон точки %1 записан: %2</source>
        <translation>Reference of pin %1 saved: %2</translation>
    </message>
    <message>
        <source>Это не изображение PNG, JPEG или BMP.</source>
        <translation>It is no PNG, JPEG or BMP picture.</translation>
    </message>
    <message>
        <source>Запись эталона</source>
        <translation>Saving a reference</translation>
    </message>
    <message>
        <source>нет контакта; обрыв запишите клавишей</source>
        <translation>no contact; write an open pin by key</translation>
    </message>
    <message>
        <source>Сколько держать щуп на выводе, который читается как обрыв, но мерцает контактом, чтобы записать его при записи плана; вывод, неотличимый от воздуха, записывайте клавишей</source>
        <translation>How long to hold the probe on a pin that reads as open but flickers into contact, to write it while writing the plan; write a pin that cannot be told from air by key</translation>
    </message>
</context>
</TS>
