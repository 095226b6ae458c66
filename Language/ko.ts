<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="ko_KR">
<context>
    <name>AutoUpdate</name>
    <message>
        <source>Update Note:</source>
        <translation>업데이트 안내:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>A newer version of Lumaweave is available.</source>
        <translation>Lumaweave의 새 버전이 있습니다.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>다운로드</translation>
    </message>
</context>
<context>
    <name>ControllerBox</name>
    <message>
        <source>Controller %1 (%2)</source>
        <translation>컨트롤러 %1 (%2)</translation>
    </message>
</context>
<context>
    <name>Controller_view</name>
    <message>
        <source>Could not search controller.</source>
        <translation>컨트롤러를 검색할 수 없습니다.</translation>
    </message>
    <message>
        <source>Controller number is repeated</source>
        <translation>컨트롤러 번호가 중복되었습니다</translation>
    </message>
    <message>
        <source>A controller was found, but this user is not allowed to open it:
%1
To fix this, run %2, then unplug the controller, plug it in again and press "Rescan".</source>
        <translation>컨트롤러를 찾았지만 이 사용자에게 열 권한이 없습니다:
%1
%2 을(를) 실행한 다음 컨트롤러를 뽑았다가 다시 꽂고 "다시 검색"을 누르세요.</translation>
    </message>
    <message>
        <source>%1
placed: %2</source>
        <translation>%1
배치됨: %2</translation>
    </message>
    <message>
        <source>Please put on the Glacio DX water block and Glacio DX fans to the controller.</source>
        <translation>Glacio DX 워터 블록과 Glacio DX 팬을 컨트롤러에 연결하세요.</translation>
    </message>
    <message>
        <source>Please put on Vaultcase 350P top LED strip light and bottom  LED 
strip light to the controller.</source>
        <translation>Vaultcase 350P 상단 LED 스트립과 하단 LED
스트립을 컨트롤러에 연결하세요.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>완료</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>다시 검색</translation>
    </message>
    <message>
        <source>Choose a controller on the left and click one of its ports: the port lights up red. Then drag a device picture onto the port; drag it off the port to empty it.</source>
        <translation>왼쪽에서 컨트롤러를 선택하고 포트를 클릭하면 포트가 빨갛게 켜집니다. 장치 그림을 포트로 끌어다 놓고, 포트 밖으로 끌어내면 비워집니다.</translation>
    </message>
    <message>
        <source>Use real hardware</source>
        <translation>실제 하드웨어 사용</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>네트워크</translation>
    </message>
    <message>
        <source>%1: %2 LEDs</source>
        <translation>%1: LED %2개</translation>
    </message>
</context>
<context>
    <name>DataProcessing</name>
    <message>
        <source>No file name was given.</source>
        <translation>파일 이름이 지정되지 않았습니다.</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1은(는) 폴더입니다.</translation>
    </message>
    <message>
        <source>Cannot replace %1: %2</source>
        <translation>%1을(를) 교체할 수 없습니다: %2</translation>
    </message>
    <message>
        <source>The %1 database driver is missing.</source>
        <translation>%1 데이터베이스 드라이버가 없습니다.</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>%1을(를) 저장할 수 없습니다: %2</translation>
    </message>
    <message>
        <source>The project file %1 does not exist.</source>
        <translation>프로젝트 파일 %1이(가) 없습니다.</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program, or is damaged: %2</source>
        <translation>%1은(는) 이 프로그램의 프로젝트 파일이 아니거나 손상되었습니다: %2</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program: %2</source>
        <translation>%1은(는) 이 프로그램의 프로젝트 파일이 아닙니다: %2</translation>
    </message>
    <message>
        <source>%1 is damaged: %2</source>
        <translation>%1이(가) 손상되었습니다: %2</translation>
    </message>
    <message>
        <source>No device of %1 matches the devices set up (by their number of LEDs); nothing was opened.</source>
        <translation>%1에 설정된 장치와 맞는 장치가 없습니다(LED 수 기준). 아무것도 열지 않았습니다.</translation>
    </message>
    <message>
        <source>The devices were set up anew while %1 was read; open it again.</source>
        <translation>%1을(를) 읽는 동안 장치가 다시 설정되었습니다. 다시 여세요.</translation>
    </message>
    <message>
        <source>%1 was not opened: %2</source>
        <translation>%1을(를) 열지 않았습니다: %2</translation>
    </message>
    <message>
        <source>The show's song was left out: %1</source>
        <translation>쇼의 노래를 제외했습니다: %1</translation>
    </message>
    <message>
        <source>its path is not text</source>
        <translation>경로가 텍스트가 아닙니다</translation>
    </message>
    <message>
        <source>its path is empty, longer than %1 characters or holds a NUL</source>
        <translation>경로가 비어 있거나 %1자보다 길거나 NUL을 포함합니다</translation>
    </message>
    <message>
        <source>its offset %1 is not a whole number of ms in %2 ... %3</source>
        <translation>오프셋 %1이(가) %2 ... %3 범위의 정수 ms가 아닙니다</translation>
    </message>
    <message>
        <source>The song %1 was not found; the show opens without it.</source>
        <translation>노래 %1을(를) 찾을 수 없습니다. 쇼는 노래 없이 열립니다.</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1은(는) 일반 파일이 아닙니다</translation>
    </message>
</context>
<context>
    <name>Loading_View</name>
    <message>
        <source>Can not Find VK BRAWNMEM</source>
        <translation>VK BRAWNMEM을 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Wave</source>
        <translation>웨이브</translation>
    </message>
    <message>
        <source>Pulse</source>
        <translation>펄스</translation>
    </message>
    <message>
        <source>Tempo 1</source>
        <translation>템포 1</translation>
    </message>
    <message>
        <source>Tempo 2</source>
        <translation>템포 2</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>모션</translation>
    </message>
    <message>
        <source>Heap Up</source>
        <translation>쌓기</translation>
    </message>
    <message>
        <source>Clockwise</source>
        <translation>시계 방향</translation>
    </message>
    <message>
        <source>  Counter
Clockwise</source>
        <translation>반시계 방향</translation>
    </message>
    <message>
        <source>Rotate +</source>
        <translation>회전 +</translation>
    </message>
    <message>
        <source>Rotate -</source>
        <translation>회전 -</translation>
    </message>
    <message>
        <source>Gradual</source>
        <translation>그라데이션</translation>
    </message>
    <message>
        <source>Add Object</source>
        <translation>개체 추가</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>돌아가기</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>열기</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>저장</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>도움말</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>음악</translation>
    </message>
    <message>
        <source>Templates</source>
        <translation>템플릿</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>기능</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>타임라인</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>파일 저장</translation>
    </message>
    <message>
        <source>Database Files (*.db)</source>
        <translation>데이터베이스 파일 (*.db)</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>파일 열기</translation>
    </message>
    <message>
        <source>Database files(*.db)</source>
        <translation>데이터베이스 파일(*.db)</translation>
    </message>
    <message>
        <source>Color Change</source>
        <translation>색상 변경</translation>
    </message>
    <message>
        <source>Audio files</source>
        <translation>오디오 파일</translation>
    </message>
</context>
<context>
    <name>PaletteWidget</name>
    <message>
        <source>Custom Color</source>
        <translation>사용자 지정 색상</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>모두 선택</translation>
    </message>
</context>
<context>
    <name>devicechange_view</name>
    <message>
        <source>Controller cannot be found.</source>
        <translation>컨트롤러를 찾을 수 없습니다.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>저장</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
</context>
<context>
    <name>help_view</name>
    <message>
        <source>Drag &amp; Hold Mouse Key: Move the color block object.</source>
        <translation>마우스를 누른 채 끌기: 색상 블록 이동.</translation>
    </message>
    <message>
        <source>Ctrl + Mouse Click: Multiple choose color block objects.</source>
        <translation>Ctrl + 마우스 클릭: 색상 블록 여러 개 선택.</translation>
    </message>
    <message>
        <source>Shift + Left and Right key: Move the timeline to color block object top &amp; bottom.</source>
        <translation>Shift + 좌우 키: 타임라인을 색상 블록의 시작과 끝으로 이동.</translation>
    </message>
    <message>
        <source>Ctrl + C: Copy the selected color block objects</source>
        <translation>Ctrl + C: 선택한 색상 블록 복사</translation>
    </message>
    <message>
        <source>Ctrl + V: Paste the color block objects behind the timeline.</source>
        <translation>Ctrl + V: 타임라인 뒤에 색상 블록 붙여넣기.</translation>
    </message>
    <message>
        <source>Ctrl + Z: Undo</source>
        <translation>Ctrl + Z: 실행 취소</translation>
    </message>
    <message>
        <source>Delete: Remove the color block objects.</source>
        <translation>Delete: 색상 블록 삭제.</translation>
    </message>
    <message>
        <source>Space: Play the edited lighting effect.</source>
        <translation>스페이스: 편집한 조명 효과 재생.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>Lumaweave %1 is free software: GNU General Public License, version 3 or later. No warranty.</source>
        <translation>Lumaweave %1은(는) 자유 소프트웨어입니다: GNU 일반 공중 사용 허가서 버전 3 이상. 보증 없음.</translation>
    </message>
</context>
<context>
    <name>messagecloseapp</name>
    <message>
        <source>Do you want to save this project?</source>
        <translation>이 프로젝트를 저장하시겠습니까?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>예</translation>
    </message>
    <message>
        <source>No</source>
        <translation>아니요</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>setting_view</name>
    <message>
        <source>Auto Update On</source>
        <translation>자동 업데이트 켬</translation>
    </message>
    <message>
        <source>en</source>
        <translation>영어</translation>
    </message>
    <message>
        <source>tc</source>
        <translation>번체 중국어</translation>
    </message>
    <message>
        <source>cn</source>
        <translation>간체 중국어</translation>
    </message>
    <message>
        <source>jp</source>
        <translation>일본어</translation>
    </message>
    <message>
        <source>kr</source>
        <translation>한국어</translation>
    </message>
    <message>
        <source>ru</source>
        <translation>러시아어</translation>
    </message>
    <message>
        <source>fr</source>
        <translation>프랑스어</translation>
    </message>
    <message>
        <source>de</source>
        <translation>독일어</translation>
    </message>
    <message>
        <source>sp</source>
        <translation>스페인어</translation>
    </message>
    <message>
        <source>it</source>
        <translation>이탈리아어</translation>
    </message>
    <message>
        <source>tl</source>
        <translation>태국어</translation>
    </message>
    <message>
        <source>Send usage report</source>
        <translation>사용 보고서 보내기</translation>
    </message>
    <message>
        <source>Audio offset (ms)</source>
        <translation>오디오 오프셋 (ms)</translation>
    </message>
    <message>
        <source>Lighting server</source>
        <translation>조명 서버</translation>
    </message>
    <message>
        <source>Other programs on this PC may list the devices and set their colours</source>
        <translation>이 PC의 다른 프로그램이 장치를 나열하고 색을 설정할 수 있습니다</translation>
    </message>
</context>
<context>
    <name>warning_view</name>
    <message>
        <source>Rescan</source>
        <translation>다시 검색</translation>
    </message>
    <message>
        <source>Continue with the virtual rig</source>
        <translation>가상 장비로 계속</translation>
    </message>
    <message>
        <source>Set up and paint a show on emulated controllers, without hardware.</source>
        <translation>하드웨어 없이 에뮬레이션된 컨트롤러에서 설정하고 쇼를 만듭니다.</translation>
    </message>
</context>
</TS>